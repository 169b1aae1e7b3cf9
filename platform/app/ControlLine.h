#pragma once
// The client side of the stand-in game server's control port: one request line to 127.0.0.1:port,
// one reply line back.
#include <string>

namespace eng {

// True when the server answered "ok: ..."; *reply holds its line without the line end. False with
// *error when there is no answer or the answer is an error line.
bool askControlPort(int port, const std::string& request, std::string* reply, std::string* error,
                    int timeoutMs = 5000);

} // namespace eng
