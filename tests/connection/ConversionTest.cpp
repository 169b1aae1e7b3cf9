// Values crossing the game-server connection both ways, chat lines, and what the debug log may hold.
#include <cmath>

#include "ConnectionFixture.h"
#include "platform/base/Log.h"

namespace conntest {
namespace {

// Checks conversion from both ends: sendAndReceive() looks at what reached the server, and
// replyOf() at what a waiting screen is handed. Both need connectAndLogin() first.
class ConversionTest : public ConnectionTest {
protected:
    // Sends params with no screen waiting and returns what the server got.
    sfs::SFSObjectPtr sendAndReceive(VariantMap params) {
        // Older calls are dropped so that the front entry below is the one sent here.
        server->clearReceived();
        MyListener::getInstance()->sendExtensionMessage("test.values", &params, false);
        EXPECT_TRUE(server->waitUntil([&] { return !received("test.values").empty(); }));
        auto calls = received("test.values");
        // A null result means the call never arrived or had no parameters, so callers assert on it
        // before reading.
        return calls.empty() ? nullptr : calls.front().params;
    }

    // The server replies with obj; returns the reply's params as the pending handler saw them.
    VariantMap replyOf(sfs::SFSObjectPtr obj) {
        // The answer must be registered before the request goes out. The callback holds its own
        // reference to obj, so the object lives as long as the callback does.
        server->onExtension("test.get", [obj](const ts::ExtensionCall&) { return obj; });
        // The probe claims a reply only when its "cmd" is "test.get", but it records whatever it
        // is given, so the first entry is read below.
        Probe* probe = Probe::make("test.get");
        VariantMap none;
        MyListener::getInstance()->sendExtensionMessage("test.get", &none, probe, reply_selector(Probe::onReply),
                                                        false);
        EXPECT_TRUE(pumpUntil([&] { return !probe->got.empty(); }));
        // On a timeout the result is an empty map, and a later at() on it throws instead of
        // reading a wrong value.
        return probe->got.empty() ? VariantMap() : eng::vMap(probe->got.front(), "params");
    }
};

TEST_F(ConversionTest, SentValuesArriveWithTheirTypes) {
    connectAndLogin();
    VariantMap nested{{"k", 1}};
    VariantList listOfMaps{Variant(VariantMap{{"a", 1}}), Variant(VariantMap{{"b", "x"}})};
    // Covers each scalar kind both under a key and inside a list, along with a map in a map and
    // maps in a list, since the two kinds of container have to be converted separately.
    VariantMap params{{"i", 7},           {"f", 2.5f},          {"d", 3.25},
                      {"b", true},        {"s", "text"},        {"l", listOfMaps},
                      {"m", nested},      {"scalars", VariantList{Variant(1), Variant(1.5f), Variant(2.5),
                                                                  Variant(false), Variant("t")}}};
    auto got = sendAndReceive(params);
    ASSERT_TRUE(got);
    // The type is checked beside the value because 2.5 as a float and as a double would otherwise
    // look alike.
    EXPECT_EQ(got->getType("i"), sfs::SFSDataType::INT);
    EXPECT_EQ(got->getInt("i"), 7);
    EXPECT_EQ(got->getType("f"), sfs::SFSDataType::FLOAT);
    EXPECT_FLOAT_EQ(got->getFloat("f"), 2.5f);
    EXPECT_EQ(got->getType("d"), sfs::SFSDataType::DOUBLE);
    EXPECT_DOUBLE_EQ(got->getDouble("d"), 3.25);
    EXPECT_EQ(got->getType("b"), sfs::SFSDataType::BOOL);
    EXPECT_TRUE(got->getBool("b"));
    EXPECT_EQ(got->getType("s"), sfs::SFSDataType::UTF_STRING);
    EXPECT_EQ(got->getUtfString("s"), "text");
    ASSERT_EQ(got->getType("l"), sfs::SFSDataType::SFS_ARRAY);
    auto l = got->getSFSArray("l");
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ(l->getType(0), sfs::SFSDataType::SFS_OBJECT);
    EXPECT_EQ(l->getSFSObject(1)->getUtfString("b"), "x");
    ASSERT_EQ(got->getType("m"), sfs::SFSDataType::SFS_OBJECT);
    EXPECT_EQ(got->getSFSObject("m")->getInt("k"), 1);
    auto sc = got->getSFSArray("scalars");
    ASSERT_EQ(sc->size(), 5u);
    // The same order as the "scalars" list above; the two have to be changed together.
    const sfs::SFSDataType want[] = {sfs::SFSDataType::INT, sfs::SFSDataType::FLOAT, sfs::SFSDataType::DOUBLE,
                                     sfs::SFSDataType::BOOL, sfs::SFSDataType::UTF_STRING};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sc->getType(i), want[i]) << i;
}

TEST_F(ConversionTest, KindsWithoutAMappingAreLeftOutWithALogLine) {
    connectAndLogin();
    // Capture starts after the login, so lines logged while connecting are not counted.
    eng::LogCapture log;
    VariantMap params{{"ok", 1},
                      {"intKeyed", VariantIntMap{{1, Variant(2)}}},
                      {"empty", Variant()},
                      {"list", VariantList{Variant(1), Variant(VariantIntMap{{1, Variant(2)}}), Variant(3)}}};
    auto got = sendAndReceive(params);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->getInt("ok"), 1);
    EXPECT_FALSE(got->containsKey("intKeyed"));
    EXPECT_FALSE(got->containsKey("empty"));
    // A dropped element leaves no gap: of 1, the int-keyed map and 3, two remain and the 3 moves
    // up to index 1.
    ASSERT_EQ(got->getSFSArray("list")->size(), 2u);
    EXPECT_EQ(got->getSFSArray("list")->getInt(1), 3);
    // One line is expected for each value left out: "intKeyed", "empty" and the map inside "list".
    // Each matching line adds 1 through the bool.
    int unknown = 0;
    for (const auto& line : log.lines()) unknown += line.find("Unknown Object type") != std::string::npos;
    EXPECT_EQ(unknown, 3);
}

TEST_F(ConversionTest, LongTextsStillArrive) {
    connectAndLogin();
    // 40000 characters are more than a signed 16-bit length can state, which is 32767 at most.
    std::string big(40000, 'h');
    auto got = sendAndReceive(VariantMap{{"heros", big}});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->getUtfString("heros"), big);
}

TEST_F(ConversionTest, ReceivedValuesBecomeVariants) {
    connectAndLogin();
    auto obj = sfs::SFSObject::newInstance();
    obj->putBool("bool", true);
    obj->putInt("int", -5);
    obj->putLong("long", 0x1'0000'0007LL);  // beyond 32 bits: the low 32 bits remain
    obj->putLong("bigLong", 3000000000LL);
    obj->putFloat("float", 1.5f);
    obj->putDouble("double", 0.125);
    obj->putUtfString("text", "abc");
    // Again longer than 32767, this time on the way in and sent as the long text type.
    obj->putText("longText", std::string(33000, 'z'));
    obj->putNull("null");
    // The zero in the middle shows whether the bytes are copied by length or cut off like a C
    // string.
    obj->putByteArray("bytes", sfs::ByteArray{'h', 'i', 0, 'x'});
    obj->putByte("byte", 3);
    obj->putShort("short", 4);
    obj->putIntArray("ints", {1, 2});
    auto sub = sfs::SFSObject::newInstance();
    sub->putInt("x", 1);
    obj->putSFSObject("obj", sub);
    auto arr = sfs::SFSArray::newInstance();
    arr->addInt(1);
    arr->addNull();
    // The same kind of value that becomes a string under a key is expected to be dropped inside an
    // array.
    arr->addByteArray({'a'});
    arr->addShort(2);
    arr->addSFSObject(sub);
    arr->addLong(-1);
    obj->putSFSArray("arr", arr);

    // Capture has to begin before the reply is fetched, because the conversion logs while the
    // events are pumped.
    eng::LogCapture log;
    VariantMap got = replyOf(obj);
    EXPECT_EQ(got.at("bool"), Variant(true));
    EXPECT_EQ(got.at("int").getType(), Variant::Type::INTEGER);
    EXPECT_EQ(got.at("int").asInt(), -5);
    EXPECT_EQ(got.at("long").asInt(), 7);
    // 3000000000 does not fit a signed 32-bit int; keeping the low 32 bits gives 3000000000 -
    // 4294967296 = -1294967296.
    EXPECT_EQ(got.at("bigLong").asInt(), static_cast<int>(static_cast<uint32_t>(3000000000u)));
    EXPECT_EQ(got.at("float").getType(), Variant::Type::FLOAT);
    EXPECT_FLOAT_EQ(got.at("float").asFloat(), 1.5f);
    EXPECT_EQ(got.at("double").getType(), Variant::Type::DOUBLE);
    EXPECT_EQ(got.at("text").asString(), "abc");
    EXPECT_EQ(got.at("longText").asString().size(), 33000u);
    // A null keeps its key and turns into an empty string, so at() still finds it.
    EXPECT_EQ(got.at("null").getType(), Variant::Type::STRING);
    EXPECT_EQ(got.at("null").asString(), "");
    // The explicit length 4 is needed, since building the string from the literal alone would stop
    // at the zero and compare only "hi".
    EXPECT_EQ(got.at("bytes").asString(), std::string("hi\0x", 4));
    EXPECT_EQ(got.count("byte"), 0u);
    EXPECT_EQ(got.count("short"), 0u);
    EXPECT_EQ(got.count("ints"), 0u);
    EXPECT_EQ(eng::vInt(got.at("obj").asMap(), "x"), 1);

    const VariantList& list = got.at("arr").asList();
    // Six elements were added, so the later ones move up: the object from index 4 to 2 and the
    // long from 5 to 3.
    ASSERT_EQ(list.size(), 4u);  // the byte array and the short are left out
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1], Variant(std::string()));
    EXPECT_EQ(eng::vInt(list[2].asMap(), "x"), 1);
    EXPECT_EQ(list[3].asInt(), -1);
    int unrecognized = 0;
    for (const auto& line : log.lines()) unrecognized += line.find("----- Unrecognized Parameter ------") != std::string::npos;
    // Five values are left out in all, three under keys and two in the array, yet only two lines
    // are expected; a missing value therefore does not always leave a trace in the log.
    EXPECT_EQ(unrecognized, 2);
}

// One chat line to send and the "type" it must get. The room is not used for a private line, which
// goes to the player's own id.
struct ChatCase {
    const char* name;
    int room;
    bool isPrivate;
    int wantType;  // 0: no "type"
};

TEST_F(ConversionTest, ChatLinesByRoomKind) {
    connectAndLogin();
    // The bot sits in all four rooms, so one sender serves every case. Its variables are what the
    // chat line's sender fields are filled from, and "other" is there to prove that unlisted ones
    // are not copied.
    int bot = server->addBot("speaker",
                             {sfs::SFSUserVariable::newString("nick_name", "Lu"),
                              sfs::SFSUserVariable::newString("head", "male3"),
                              sfs::SFSUserVariable::newInt("bought", 1), sfs::SFSUserVariable::newInt("rank", 6),
                              sfs::SFSUserVariable::newInt("country_id", 3),
                              sfs::SFSUserVariable::newString("other", "ignored")},
                             {kWorldRoom, kCountryRoom, kArmyRoom, kOtherRoom});
    const ChatCase cases[] = {
        {"world", kWorldRoom, false, 1},
        {"country", kCountryRoom, false, 2},
        {"army", kArmyRoom, false, 3},
        {"other room", kOtherRoom, false, 0},
        {"private", 0, true, 4},
    };
    MyListener* l = MyListener::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the recent queue is emptied, so that the wait below ends on this case's line. The
        // queues by kind keep filling, because they are counted after the loop.
        l->recentChatQueue.clear();
        std::string text = std::string("hello ") + c.name;
        if (c.isPrivate) ASSERT_TRUE(server->sayPrivate(bot, userId, text));
        else ASSERT_TRUE(server->sayPublic(bot, c.room, text));
        ASSERT_TRUE(pumpUntil([&] { return !l->recentChatQueue.empty(); }));
        const VariantMap& line = l->recentChatQueue.back();
        EXPECT_EQ(eng::vString(line, "message"), text);
        EXPECT_EQ(eng::vString(line, "nick_name"), "Lu");
        EXPECT_EQ(eng::vString(line, "head"), "male3");
        EXPECT_EQ(eng::vInt(line, "bought"), 1);
        EXPECT_EQ(eng::vInt(line, "rank"), 6);
        EXPECT_EQ(eng::vInt(line, "country_id"), 3);
        EXPECT_EQ(eng::vInt(line, "senderId"), bot);
        EXPECT_EQ(line.count("other"), 0u);
        // A line from a room of no known kind must lack the key altogether, not carry a 0.
        if (c.wantType) EXPECT_EQ(eng::vInt(line, "type"), c.wantType);
        else EXPECT_EQ(line.count("type"), 0u);
    }
    // Five lines were sent and each queue by kind holds just its own one; the line from the other
    // room reached only the recent queue.
    EXPECT_EQ(l->worldChatQueue.size(), 1u);
    EXPECT_EQ(l->countryChatQueue.size(), 1u);
    EXPECT_EQ(l->armyChatQueue.size(), 1u);
    EXPECT_EQ(l->privateChatQueue.size(), 1u);
}

TEST_F(ConversionTest, SenderWithoutVariablesGivesEmptyFields) {
    connectAndLogin();
    int bot = server->addBot("plain", {}, {kWorldRoom});
    MyListener* l = MyListener::getInstance();
    ASSERT_TRUE(server->sayPrivate(bot, userId, "hi"));
    ASSERT_TRUE(pumpUntil([&] { return !l->privateChatQueue.empty(); }));
    const VariantMap& line = l->privateChatQueue.back();
    EXPECT_EQ(eng::vString(line, "nick_name"), "");
    EXPECT_EQ(eng::vString(line, "head"), "");
    // The default of -1 tells a missing field from a stored 0: these fields must be present and 0
    // even though the sender has no variables.
    EXPECT_EQ(eng::vInt(line, "rank", -1), 0);
    EXPECT_EQ(eng::vInt(line, "country_id", -1), 0);
    EXPECT_EQ(eng::vInt(line, "bought", -1), 0);
    EXPECT_EQ(eng::vInt(line, "type"), 4);
    EXPECT_EQ(eng::vInt(line, "senderId"), bot);
}

TEST_F(ConversionTest, PublicMessagesGoOnlyToJoinedRooms) {
    connectAndLogin();
    MyListener* l = MyListener::getInstance();
    // Rooms are addressed by name, and the result tells whether the message was sent; an unknown
    // room gives false.
    EXPECT_TRUE(l->sendPublicMessage("to the world", "World"));
    EXPECT_FALSE(l->sendPublicMessage("nowhere", "NoSuchRoom"));
    ASSERT_TRUE(server->waitForRequest([](const ts::Received& r) {
        return r.controller == 0 && r.action == sfs::action::GENERIC_MESSAGE;
    }));
    // Before counting, waits for one more push to reach the client, which gives a wrongly sent
    // second message time to arrive.
    settle();
    int publicMessages = 0;
    for (const auto& r : server->received())
        publicMessages += r.controller == 0 && r.action == sfs::action::GENERIC_MESSAGE;
    EXPECT_EQ(publicMessages, 1);
}

TEST_F(ConversionTest, RequestDumpsHideSecrets) {
    connectAndLogin();
    eng::LogCapture log;
    // The hidden keys sit at the top level and in a nested map, one of them in mixed case, so the
    // masking has to go down into maps and must not depend on lower case.
    VariantMap params{{"password", "hunter2"},
                      {"name", "visible"},
                      {"inner", VariantMap{{"token", "tok-123"}, {"SecretCode", "s-9"}}}};
    auto got = sendAndReceive(params);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->getUtfString("password"), "hunter2");  // only the log is spared
    // Without this flag the test would also pass if nothing were dumped at all. It needs one line
    // that has both the dump's mark and the harmless value, which shows that masking leaves other
    // fields readable.
    bool dumped = false;
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("tok-123"), std::string::npos) << line;
        EXPECT_EQ(line.find("s-9"), std::string::npos) << line;
        dumped |= line.find("str00=") != std::string::npos && line.find("visible") != std::string::npos;
    }
    EXPECT_TRUE(dumped);
}

} // namespace
} // namespace conntest
