#pragma once
// The plus button beside a player's name (mail and forum post): builds whose players log in through
// the channels "000550" and "160136" show none.
bool g_showsPlusButton();
