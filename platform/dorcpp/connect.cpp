#include <dorcpp/connect.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include <strings.h>

#include <dorcpp/errors.h>
#include <dorcpp/session.h>
#include <dorcpp/value.h>

namespace DorCPP {

namespace {

// A name followed by ':' before any path separator, such as another engine's.
std::string_view schemeOf(std::string_view database)
{
    const size_t colon = database.find("://");
    if (colon == std::string_view::npos || database.find('/') < colon)
        return {};
    return database.substr(0, colon);
}

// Whether the text describes a server as "keyword=value" pairs.
bool isServerText(std::string_view database)
{
    static constexpr std::array<std::string_view, 14> keywords{"host",
                                                               "hostaddr",
                                                               "port",
                                                               "dbname",
                                                               "user",
                                                               "password",
                                                               "passfile",
                                                               "service",
                                                               "connect_timeout",
                                                               "application_name",
                                                               "options",
                                                               "sslmode",
                                                               "sslrootcert",
                                                               "target_session_attrs"};
    const size_t from = database.find_first_not_of(" \t\n");
    const size_t equals = database.find('=');
    if (from == std::string_view::npos || equals == std::string_view::npos)
        return false;
    std::string_view word = database.substr(from, equals - std::min(from, equals));
    word = word.substr(0, word.find_last_not_of(" \t\n") + 1);
    return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
}

// "password" and its relatives, such as that of a key file.
bool isPasswordKeyword(std::string_view keyword)
{
    return keyword.find("password") != std::string_view::npos;
}

// Where the user and password of a URI end, without its scheme. A password that was not encoded may
// hold any sign, also a '?'; what follows a colon and is no port is taken for one.
size_t userEnd(std::string_view uri)
{
    const size_t at = uri.rfind('@');
    const size_t colon = uri.find(':');
    if (uri.substr(0, uri.find('?')).find('@') != std::string_view::npos)
        return at;
    if (colon == std::string_view::npos)
        return colon;
    const size_t end = uri.find_first_not_of("0123456789", colon + 1);
    const bool isPort = end == std::string_view::npos || uri[end] == '/' || uri[end] == '?';
    return isPort ? std::string_view::npos : at;
}

// scheme://user:password@host/name?keyword=value&keyword=value
std::string withoutPasswordsOfUri(std::string_view uri)
{
    const size_t from = uri.find("://") + 3;
    std::string text(uri.substr(0, from));
    uri.remove_prefix(from);
    if (const size_t at = userEnd(uri); at != std::string_view::npos) {
        text += uri.substr(0, std::min(at, uri.find(':')));
        uri.remove_prefix(at);
    }
    const size_t query = std::min(uri.find('?'), uri.size());
    text += uri.substr(0, query);
    uri.remove_prefix(query);
    for (char separator = '?'; !uri.empty();) {
        uri.remove_prefix(1);
        const std::string_view pair = uri.substr(0, uri.find('&'));
        uri.remove_prefix(pair.size());
        if (isPasswordKeyword(pair.substr(0, pair.find('='))))
            continue;
        (text += separator) += pair;
        separator = '&';
    }
    return text;
}

// keyword = value keyword = 'value with blanks'
std::string withoutPasswordPairs(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n";
    std::string kept;
    while (true) {
        text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return kept;
        size_t end = text.find_first_not_of(blanks, equals + 1);
        const bool quoted = end < text.size() && text[end] == '\'';
        end = quoted ? end + 1 : std::min(end, text.size());
        while (end < text.size() &&
               (quoted ? text[end] != '\'' : blanks.find(text[end]) == std::string_view::npos))
            end += text[end] == '\\' ? 2 : 1;
        end = std::min(quoted ? end + 1 : end, text.size());
        if (!isPasswordKeyword(text.substr(0, equals)))
            (kept += kept.empty() ? "" : " ") += text.substr(0, end);
        text.remove_prefix(end);
    }
}

// Text that may hold a password, in UTF-8.
Secret secretFrom(std::string_view text)
{
    std::string utf8 = fromClient(text);
    Secret secret(utf8);
    explicit_bzero(utf8.data(), utf8.size());
    return secret;
}

void readSqliteName(std::string_view name, Target& target)
{
    if (name.starts_with("///")) // sqlite:///path
        name.remove_prefix(2);
    const size_t query = name.rfind("?mode=");
    if (query != std::string_view::npos) {
        const std::string_view mode = name.substr(query + 6);
        if (mode == "ro")
            target.readOnly = true;
        else if (mode != "rw")
            throw makeError(CodeBadCall, "the database name may end in ?mode=ro or ?mode=rw only");
        name = name.substr(0, query);
    }
    target.path = name;
}

void readDatabase(std::string_view database, Target& target)
{
    if (database.empty())
        throw makeError(CodeCannotOpen, OviAPI::Phrase::DbDetailNoName);
    if (database.starts_with("sqlite:")) {
        readSqliteName(database.substr(7), target);
        if (target.path.empty())
            throw makeError(CodeCannotOpen, OviAPI::Phrase::DbDetailNoName);
    } else if (schemeOf(database) == "postgresql" || schemeOf(database) == "postgres" ||
               isServerText(database)) {
        target.engine = SqlDialect::Postgresql;
        target.server = secretFrom(database);
    } else if (!schemeOf(database).empty()) { // the rest may hold a password
        throw makeError(CodeCannotOpen, OviAPI::Phrase::DbDetailNoDriver,
                        fromClient(schemeOf(database)));
    } else {
        target.path = database;
    }
    if (target.path == ":memory:")
        target.path.clear();
}

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void readOption(std::string_view option, Target& target)
{
    const std::string_view name = option.substr(0, option.find('='));
    const std::string_view value =
        name.size() < option.size() ? option.substr(name.size() + 1) : std::string_view();
    if (sameWord(option, "create")) {
        target.mayCreate = true;
    } else if (sameWord(option, "readonly")) {
        target.readOnly = true;
    } else if (sameWord(name, "timeout")) {
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), target.lockTimeout);
        if (error != std::errc() || end != value.data() + value.size() || target.lockTimeout < 0)
            throw makeError(CodeBadCall, "the option timeout needs a number of milliseconds");
    } else {
        throw makeError(CodeBadCall, "unknown connection option " + std::string(name));
    }
}

void readOptions(std::string_view options, Target& target)
{
    constexpr std::string_view separators = " ,;\t\n";
    while (true) {
        const size_t from = options.find_first_not_of(separators);
        if (from == std::string_view::npos)
            return;
        options.remove_prefix(from);
        const std::string_view option = options.substr(0, options.find_first_of(separators));
        readOption(option, target);
        options.remove_prefix(option.size());
    }
}

} // namespace

bool isServerName(std::string_view database)
{
    const std::string_view scheme = schemeOf(database);
    return !scheme.empty() ? scheme != "sqlite" : isServerText(database);
}

std::string withoutPasswords(std::string_view database)
{
    if (!isServerName(database))
        return std::string(database);
    return schemeOf(database).empty() ? withoutPasswordPairs(database)
                                      : withoutPasswordsOfUri(database);
}

DorConnect::DorConnect() = default;

DorConnect::~DorConnect() = default;

int DorConnect::createCS(const char* user, const char* password, const char* database,
                         const char* options, int mode, bool verify, bool registered)
{
    close();
    Target target;
    readDatabase(database ? database : "", target);
    if (target.engine == SqlDialect::Postgresql) {
        target.user = fromClient(user ? user : "");
        target.password = secretFrom(password ? password : "");
    }
    readOptions(fromClient(options ? options : ""), target);
    target.readOnly = target.readOnly || (mode & ModeReadOnly) != 0;
    target.verify = verify;
    m_kept = Session::open(target, mode, registered);
    m_session = m_kept;
    m_channel = m_kept->channel();
    return m_channel;
}

void DorConnect::attach(int channel, bool keep)
{
    std::shared_ptr<Session> session = Session::find(channel);
    if (!session)
        throw makeError(CodeSessionLost, "there is no channel " + std::to_string(channel));
    m_session = session;
    m_channel = channel;
    m_kept = keep ? std::move(session) : nullptr;
}

void DorConnect::close()
{
    m_kept = nullptr;
    m_session.reset();
    m_channel = 0;
}

bool DorConnect::isOpen() const
{
    return !m_session.expired();
}

int DorConnect::mode(bool effective) const
{
    const std::shared_ptr<Session> open = session();
    if (!effective)
        return open->mode();
    const Session::Use driver(*open);
    return driver->isReadOnly() ? open->mode() | ModeReadOnly : open->mode();
}

ConnectionInfo DorConnect::info() const
{
    const std::shared_ptr<Session> open = session();
    const Session::Use driver(*open);
    return driver->info();
}

bool DorConnect::inTransaction() const
{
    const std::shared_ptr<Session> open = session();
    try {
        const Session::Use driver(*open);
        return driver->inTransaction();
    } catch (const DorX& x) {
        if (x.code() == CodeBusy) // an asynchronous statement: what it opens is known at its end
            return false;
        throw;
    }
}

std::shared_ptr<Session> DorConnect::session() const
{
    std::shared_ptr<Session> open = m_session.lock();
    if (!open)
        throw makeError(CodeSessionLost, "no database is open");
    return open;
}

} // namespace DorCPP
