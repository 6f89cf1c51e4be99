#include <clocale>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support.h"

using namespace DorCPP;
using namespace DorTest;

namespace {

class Connect : public ::testing::Test {
protected:
    int refused(const std::string& database, const char* options = nullptr)
    {
        DorConnect connection;
        message = messageOf([&] { open(connection, database, options); });
        return codeOf([&] { open(connection, database, options); });
    }
    Folder folder;
    std::string message;
};

void make(const std::string& path)
{
    DorConnect connection;
    open(connection, path);
    DorCursor cursor;
    cursor.create(connection, 0, nullptr, true);
    cursor.execute("CREATE TABLE t(a INTEGER)");
}

} // namespace

TEST_F(Connect, AMissingFileIsNotMadeUnlessAsked)
{
    const std::string path = folder.file("new.db");
    EXPECT_EQ(refused(path), CodeCannotOpen);
    EXPECT_NE(message.find(path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    make(path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(refused(path), 0);
}

TEST_F(Connect, WhatIsNoDatabaseFileIsRefusedAtOnce)
{
    EXPECT_EQ(refused(""), CodeCannotOpen);
    EXPECT_EQ(refused("sqlite:"), CodeCannotOpen);
    EXPECT_EQ(refused(folder.file("")), CodeCannotOpen);
    EXPECT_NE(message.find("directory"), std::string::npos);
    EXPECT_EQ(refused(folder.file("no/such/folder.db"), "create"), CodeCannotOpen);
    writeFile(folder.file("text.txt"), std::string(5000, 'x'));
    EXPECT_EQ(refused(folder.file("text.txt")), CodeCorruptFile);
    ::mkfifo(folder.file("pipe").c_str(), 0600);
    EXPECT_EQ(refused(folder.file("pipe")), CodeCannotOpen);
    EXPECT_EQ(refused("/dev/null"), CodeCannotOpen);
}

TEST_F(Connect, ADamagedFileIsRefusedWhenItIsVerified)
{
    const std::string path = folder.file("damaged.db");
    make(path);
    {
        DorConnect connection;
        open(connection, path);
        DorCursor cursor;
        cursor.create(connection, 0, nullptr, true);
        cursor.execute("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < 5000) SELECT i FROM n");
    }
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 + 3);
    file << std::string(2000, '\xFF');
    file.close();
    DorConnect connection;
    EXPECT_EQ(codeOf([&] { connection.createCS("", "", path.c_str(), "", 0, true, true); }),
              CodeCorruptFile);
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(Connect, ATruncatedFileIsAnErrorAndNeverACrash)
{
    const std::string path = folder.file("cut.db");
    make(path);
    std::filesystem::resize_file(path, 1500);
    DorConnect connection;
    DorCursor cursor;
    EXPECT_EQ(codeOf([&] {
                  open(connection, path);
                  cursor.create(connection, 0, nullptr, true);
                  cursor.execute("SELECT * FROM t");
              }),
              CodeCorruptFile);
}

TEST_F(Connect, ALockedFileIsSaidToBeLocked)
{
    const std::string path = folder.file("locked.db");
    make(path);
    sqlite3* other = nullptr;
    sqlite3_open(path.c_str(), &other);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    EXPECT_EQ(refused(path, "timeout=1"), CodeLocked);
    sqlite3_close(other);
    EXPECT_EQ(refused(path, "timeout=1"), 0);
}

TEST_F(Connect, ReadOnlyComesFromTheNameTheOptionsOrTheMode)
{
    const std::string path = folder.file("ro.db");
    make(path);
    const auto canWrite = [&](const std::string& database, const char* options, int mode) {
        DorConnect connection;
        open(connection, database, options, mode);
        EXPECT_EQ(connection.mode(false), mode);
        DorCursor cursor;
        cursor.create(connection, 0, nullptr, true);
        const int code = codeOf([&] { cursor.execute("INSERT INTO t VALUES(1)"); });
        EXPECT_EQ(connection.mode(true) & ModeReadOnly, code ? ModeReadOnly : 0);
        EXPECT_TRUE(code == 0 || code == CodeRefused) << code;
        return code == 0;
    };
    EXPECT_TRUE(canWrite("sqlite:" + path, "", 0));
    EXPECT_TRUE(canWrite("sqlite://" + path + "?mode=rw", nullptr, 0));
    EXPECT_FALSE(canWrite("sqlite:" + path + "?mode=ro", "", 0));
    EXPECT_FALSE(canWrite(path, "READONLY", 0));
    EXPECT_FALSE(canWrite(path, "", ModeReadOnly));
    EXPECT_EQ(refused("sqlite:" + path + "?mode=wx"), CodeBadCall);
}

TEST_F(Connect, AFileNameMayHoldAnyCharacters)
{
    for (const char* name : {"a?mode=ro", "100%.db", "file:x", "\xD0\x96.db", "a'b\"c.db"}) {
        make(folder.file(name));
        EXPECT_EQ(refused(folder.file(name)), 0) << name;
    }
}

TEST_F(Connect, AFileNameIsItsBytesWhereTheLocaleIsNotUtf8)
{
    const std::string path = folder.file("\xC2\xC1\xDA\xC1.db"); // four letters in KOI8-R
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ::setenv("LOCPATH", OVI_LOCALES, 0);
    ASSERT_NE(std::setlocale(LC_CTYPE, "ru_RU.KOI8-R"), nullptr);
    make(path);
    const int again = refused(path);
    const int folderCode = refused(folder.file(""));
    const int missing = refused(path + "x");
    const std::string told = message;
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(again, 0);
    EXPECT_EQ(::access(path.c_str(), R_OK), 0);
    EXPECT_EQ(folderCode, CodeCannotOpen);
    EXPECT_EQ(missing, CodeCannotOpen);
    EXPECT_NE(told.find(path + "x"), std::string::npos) << told;
}

TEST_F(Connect, NoMessageHoldsAPassword)
{
    EXPECT_EQ(refused("postgresql://me:hunter2@host/db"), CodeCannotOpen);
    EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
    EXPECT_EQ(refused(folder.file("x"), "password=hunter2"), CodeBadCall);
    EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
    EXPECT_NE(message.find("password"), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos);
}

TEST_F(Connect, AServersTextIsToldFromTheNameOfAFile)
{
    for (const char* server : {"postgresql://127.0.0.1:1/db", "postgres://127.0.0.1:1/db",
                               " host = 127.0.0.1 port=1", "port=1 host=127.0.0.1"}) {
        EXPECT_EQ(refused(server), CodeCannotOpen) << server;
        EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
        EXPECT_EQ(message.find(server), std::string::npos) << message;
    }
    for (const char* file : {"name=value.db", "=.db", "hostess=1"}) {
        const std::string path = "sqlite:" + folder.file(file);
        EXPECT_EQ(refused(file), CodeCannotOpen) << file;
        EXPECT_NE(message.find(file), std::string::npos) << message;
        make(path);
        EXPECT_EQ(refused(path), 0) << path;
    }
}

TEST_F(Connect, BadOptionsAreNamed)
{
    EXPECT_EQ(refused(":memory:", "create; nonsense"), CodeBadCall);
    EXPECT_NE(message.find("nonsense"), std::string::npos);
    EXPECT_EQ(refused(":memory:", "timeout=-1"), CodeBadCall);
    EXPECT_EQ(refused(":memory:", "timeout=5x"), CodeBadCall);
    EXPECT_EQ(refused(":memory:", " create,readonly ; timeout=5 "), 0);
}

TEST_F(Connect, AttachFindsTheSessionByItsChannel)
{
    DorConnect first;
    open(first, ":memory:");
    DorCursor cursor;
    cursor.create(first, 0, nullptr, true);
    cursor.execute("CREATE TABLE only_here(a)");
    DorConnect second;
    second.attach(first.channel(), false);
    EXPECT_EQ(second.channel(), first.channel());
    DorCursor other;
    other.create(second, 0, nullptr, true);
    other.execute("SELECT * FROM only_here");
    EXPECT_EQ(other.columnCount(), 1);
    EXPECT_EQ(codeOf([&] { second.attach(987654, false); }), CodeSessionLost);
}

TEST_F(Connect, ASessionThatIsNotRegisteredIsNotFound)
{
    DorConnect first;
    first.createCS("", "", ":memory:", nullptr, 0, false, false);
    DorConnect second;
    EXPECT_GT(first.channel(), 0);
    EXPECT_EQ(codeOf([&] { second.attach(first.channel(), false); }), CodeSessionLost);
}

TEST(DatabaseName, ServersAreToldFromFiles)
{
    for (const char* name : {"postgresql://h/d", "postgres://h", "host=h dbname=d", " port = 1"})
        EXPECT_TRUE(isServerName(name)) << name;
    for (const char* name : {"", "a.db", "/a=b/c", "sqlite:a.db", "sqlite:///a.db", "/x://y"})
        EXPECT_FALSE(isServerName(name)) << name;
}

TEST(DatabaseName, ShowsNoPassword)
{
    const std::pair<const char*, const char*> names[] = {
        {"/home/me:pw@x.db", "/home/me:pw@x.db"},
        {"sqlite:///a:b@c.db", "sqlite:///a:b@c.db"},
        {"postgresql://me@h/d", "postgresql://me@h/d"},
        {"postgresql://me:secret@h:5433/d", "postgresql://me@h:5433/d"},
        {"postgresql://me:se@c:r/e?t@h/d", "postgresql://me@h/d"},
        {"postgresql://me:se?t@h/d", "postgresql://me@h/d"},
        {"postgresql://h:5433/d?user=a@b", "postgresql://h:5433/d?user=a@b"},
        {"postgresql://h/d?password=secret&user=me", "postgresql://h/d?user=me"},
        {"postgresql://h/d?user=me&sslpassword=secret", "postgresql://h/d?user=me"},
        {"postgresql://h/d?password=secret", "postgresql://h/d"},
        {"host=h password=secret dbname=d", "host=h dbname=d"},
        {"host=h password = 'se cr\\'et' dbname=d", "host=h dbname=d"},
        {"password=secret", ""},
        {"host=h password='never ends", "host=h"},
        {"host=h password=ends\\", "host=h"},
        {"host=", "host="},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(withoutPasswords(name), shown) << name;
}

TEST_F(Connect, OnlyAConnectionThatKeepsTheSessionHoldsItOpen)
{
    auto first = std::make_unique<DorConnect>();
    open(*first, ":memory:");
    DorConnect borrowing;
    borrowing.attach(first->channel(), false);
    DorConnect keeping;
    keeping.attach(first->channel(), true);
    first.reset();
    EXPECT_TRUE(borrowing.isOpen());
    keeping.close();
    EXPECT_FALSE(borrowing.isOpen());
    EXPECT_EQ(codeOf([&] { borrowing.session(); }), CodeSessionLost);
    DorCursor cursor;
    EXPECT_EQ(codeOf([&] { cursor.create(borrowing, 0, nullptr, true); }), CodeSessionLost);
}

TEST_F(Connect, TheProbeSeesThatTheFileIsGone)
{
    const std::string path = folder.file("gone.db");
    make(path);
    DorConnect connection;
    open(connection, path);
    DorCursor cursor;
    EXPECT_EQ(codeOf([&] { cursor.create(connection, 0, nullptr, true); }), 0);
    std::filesystem::remove(path);
    EXPECT_EQ(codeOf([&] { cursor.create(connection, 0, nullptr, true); }), CodeSessionLost);
    EXPECT_EQ(codeOf([&] { cursor.create(connection, 0, nullptr, false); }), 0);
}

TEST_F(Connect, ExtensionsAndTheSchemaTableAreOutOfReach)
{
    DorConnect connection;
    open(connection, ":memory:");
    DorCursor cursor;
    cursor.create(connection, 0, nullptr, true);
    EXPECT_NE(codeOf([&] { cursor.execute("SELECT load_extension('x')"); }), 0);
    cursor.execute("PRAGMA writable_schema = ON");
    EXPECT_NE(
        codeOf([&] { cursor.execute("INSERT INTO sqlite_schema VALUES('a','b','c',1,'d')"); }), 0);
    cursor.execute("PRAGMA trusted_schema");
    EXPECT_EQ(rows(cursor), std::vector<std::string>{"0"});
    cursor.execute("PRAGMA cell_size_check");
    EXPECT_EQ(rows(cursor), std::vector<std::string>{"1"});
}
