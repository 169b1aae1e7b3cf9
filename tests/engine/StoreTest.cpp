/*
 * Checks that UserDefault keeps values across runs, writes its file only when needed and keeps
 * passwords out of it in readable form. The tests set values, flush, and then call restart(),
 * which drops the memory so that the next read has to come from the file. Some tests write or
 * alter the file themselves between those steps to see how damaged or unprotected content is
 * taken. Values set without a flush are lost at a restart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

// Reads the raw bytes, past the store's own parsing, to see what is really on disk. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoreTest : public ::testing::Test {
protected:
    // Forget what is in memory so the next read comes from the file, as in a new run.
    void restart() { UserDefault::destroyInstance(); }
    TestDriver driver;
    // Declared after driver, so the store is fetched with the driver already set up. The tests go
    // on using this pointer after restart(), so destroyInstance() must leave it valid.
    UserDefault* store = UserDefault::getInstance();
};

TEST_F(StoreTest, ValuesSurviveARestartAfterFlushOnly) {
    store->setStringForKey("account_strs", "a,b");
    store->setIntegerForKey("server_serial", 12);
    store->setBoolForKey("gIsMusicOn", false);
    store->setDoubleForKey("ratio", 1.775);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("unflushed", 5);
    restart();
    EXPECT_EQ(store->getStringForKey("account_strs"), "a,b");
    EXPECT_EQ(store->getIntegerForKey("server_serial"), 12);
    // The default is the opposite of the stored value, so a lost entry would show up as true.
    EXPECT_FALSE(store->getBoolForKey("gIsMusicOn", true));
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio"), 1.775);
    EXPECT_EQ(store->getIntegerForKey("unflushed", -1), -1);
    EXPECT_TRUE(store->getBoolForKey("open_guide", true)); // absent: the default
    EXPECT_EQ(store->getStringForKey("server_name", "none"), "none");
}

TEST_F(StoreTest, AFlushWritesTheFileOnlyWhenSomethingChangedSinceTheLastWrite) {
    namespace fs = std::filesystem;
    store->setStringForKey("server_name", "north");
    store->setStringForKey("password", "pw-1");
    ASSERT_TRUE(store->flush());
    const std::string path = store->getStoreFilePath();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // The file's time is set back by a day, and a write moves it to the present. This shows a
    // write without waiting for the clock to advance between two flushes.
    auto written = [&] { return fs::last_write_time(path) != old; };
    // The same values applied again, the password too: nothing to write.
    fs::last_write_time(path, old);
    store->setStringForKey("server_name", "north");
    // The password is kept in protected form, and setting the same one again must still count as
    // no change.
    store->setStringForKey("password", "pw-1");
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(written());
    // A change set of several values: one write with all of them.
    store->setStringForKey("server_name", "south");
    store->setIntegerForKey("server_serial", 3);
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(written());
    // Sets the mark again, because the write just seen has moved the time.
    fs::last_write_time(path, old);
    ASSERT_TRUE(store->flush());
    EXPECT_FALSE(written());
    // A new password is stored, and a file gone is written again.
    store->setStringForKey("password", "pw-2");
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(written());
    fs::remove(path);
    // No value has changed since the last flush, so it must look for the file itself and not only
    // at its record of changes.
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(fs::exists(path));
    restart();
    EXPECT_EQ(store->getStringForKey("server_name"), "south");
    EXPECT_EQ(store->getIntegerForKey("server_serial"), 3);
    EXPECT_EQ(store->getStringForKey("password"), "pw-2");
}

TEST_F(StoreTest, ProtectedPasswordsReadBackButNeverReachTheFileInClear) {
    const std::string secret = "s3cret-Pass_word";
    store->setStringForKey("password", secret); // protected from the start
    store->setStringForKey("tmp_password", "tmp-" + secret);
    // Has to come before the value is set: this key is not protected by default, while the two
    // passwords above are.
    store->addProtectedKey("bank_pin");
    store->setStringForKey("bank_pin", "1234-" + secret);
    EXPECT_EQ(store->getRawStoreText().find(secret), std::string::npos); // not even before the flush
    // Searching backwards from position 0 can match only there, so this tests that the text starts
    // with the prefix.
    EXPECT_EQ(store->getRawStoredText("password").rfind("enc1:", 0), 0u);
    store->setStringForKey("email_account", "player@example.com");
    ASSERT_TRUE(store->flush());
    std::string file = slurp(store->getStoreFilePath());
    EXPECT_EQ(file.find(secret), std::string::npos) << file;
    // An ordinary value stands readable in the file. This also shows that the file was written and
    // read, so not finding the secret means something.
    EXPECT_NE(file.find("player@example.com"), std::string::npos);
    EXPECT_NE(store->getKeyFilePath(), store->getStoreFilePath());
    restart();
    EXPECT_EQ(store->getStringForKey("password"), secret);
    EXPECT_EQ(store->getStringForKey("tmp_password"), "tmp-" + secret);
    EXPECT_EQ(store->getProtectedStringForKey("bank_pin"), "1234-" + secret);
}

TEST_F(StoreTest, TamperedOrKeylessProtectedValuesGiveTheDefault) {
    store->setProtectedStringForKey("password", "abc");
    ASSERT_TRUE(store->flush());
    std::string file = slurp(store->getStoreFilePath());
    auto pos = file.find("enc1:");
    ASSERT_NE(pos, std::string::npos);
    // The prefix is 5 characters long, so this changes the sixth character after it. Choosing
    // between A and B makes sure that the character really differs.
    file[pos + 10] = file[pos + 10] == 'A' ? 'B' : 'A';
    // The temporary stream closes at the end of the statement, so the altered text is on disk
    // before the next read.
    std::ofstream(store->getStoreFilePath(), std::ios::binary | std::ios::trunc) << file;
    restart();
    LogCapture log;
    // A damaged value counts as absent: the caller gets the default, not altered text, and the log
    // says why.
    EXPECT_EQ(store->getProtectedStringForKey("password", "none"), "none");
    EXPECT_TRUE(log.contains("cannot be read"));
}

TEST_F(StoreTest, ClearPasswordOfAnOlderStoreIsKeptAndProtectedFromThenOn) {
    std::ofstream(store->getStoreFilePath()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>password</key><string>oldpass</string></dict></plist>)";
    restart();
    EXPECT_EQ(store->getProtectedStringForKey("password"), "oldpass");
    // The test has not called flush(), so the read itself must have replaced the clear text in the
    // file.
    EXPECT_EQ(slurp(store->getStoreFilePath()).find("oldpass"), std::string::npos);
    restart();
    // This read starts from the rewritten file and shows that the password survived the change of
    // form.
    EXPECT_EQ(store->getProtectedStringForKey("password"), "oldpass");
}

TEST_F(StoreTest, GarbageStoreFileStartsEmpty) {
    std::ofstream(store->getStoreFilePath()) << "\x01\x02garbage<<";
    restart();
    LogCapture log;
    // An unreadable file acts like an empty store, so the default comes back.
    EXPECT_EQ(store->getIntegerForKey("server_serial", 3), 3);
    store->setIntegerForKey("server_serial", 4);
    // The broken file must not block later writes. After the restart the value is 4, which can
    // only come from the new file.
    EXPECT_TRUE(store->flush());
    restart();
    EXPECT_EQ(store->getIntegerForKey("server_serial"), 4);
}

} // namespace
