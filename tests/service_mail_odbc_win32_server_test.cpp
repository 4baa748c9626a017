// The installed service fetching 500 mails from dovecot and storing each in
// PostgreSQL (scripts/peers.d/mail.sh and postgres.sh): RECEIVE-MAIL ->
// CONDITION -> ODBC INSERT. Stopped at the moment a login has ended, then
// started again until the mailbox is empty: every mail the server removed
// is in the table, and none is missing. The test speaks SMTP and POP3 to
// the peers itself, each wait bounded by the socket's time-outs.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "netlib/smtp_peers_test_support.h"
#include "tests/service_test_support.h"
#include "tests/support/odbc_peer_win32.h"

using namespace servicetest;
using namespace odbcpeer;

namespace {

constexpr int kMails = 500;
constexpr DWORD kStopMs = 8000;
constexpr DWORD kSocketMs = 10000;
// Each run holds its own copy of a small mail, and the login fetches the
// next one only while few runs are unfinished.
constexpr SIZE_T kMemoryBound = 128u * 1024 * 1024;

std::string Subject(int n) { return "queued mail " + std::to_string(n); }

// One blocking connection to a loopback peer, its receives and sends bounded.
class LINE_CLIENT {
public:
    explicit LINE_CLIENT(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return;
        DWORD ms = kSocketMs;
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LINE_CLIENT() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    bool ok() const { return ok_; }
    bool Send(const std::string& text) {
        for (size_t sent = 0; ok_ && sent < text.size();) {
            const int n = send(socket_, text.data() + sent, static_cast<int>(text.size() - sent), 0);
            if (n <= 0) ok_ = false;
            sent += n > 0 ? static_cast<size_t>(n) : 0;
        }
        return ok_;
    }
    // One line without its line end; "" once the connection failed.
    std::string Line() {
        for (;;) {
            const size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            char block[4096];
            const int n = ok_ ? recv(socket_, block, sizeof block, 0) : 0;
            if (n <= 0) {
                ok_ = false;
                return "";
            }
            buffer_.append(block, static_cast<size_t>(n));
        }
    }
    // A reply; of an SMTP one, its last line.
    std::string Reply() {
        std::string line = Line();
        while (ok_ && line.size() > 3 && line[3] == '-') line = Line();
        return line;
    }
    std::string Command(const std::string& command) {
        Send(command + "\r\n");
        return Reply();
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    bool ok_ = false;
    std::string buffer_;
};

// The SMTP peer delivers to the POP3 account box; one session, every mail.
bool SendMails(int count) {
    LINE_CLIENT smtp(mailpeers::kSmtpAuthPort);
    if (!smtp.ok() || smtp.Reply().rfind("220", 0) != 0) return false;
    smtp.Command("EHLO test.local");
    // AUTH PLAIN of "\0plinmark\0peer-secret".
    if (smtp.Command("AUTH PLAIN AHBsaW5tYXJrAHBlZXItc2VjcmV0").rfind("235", 0) != 0) return false;
    for (int n = 1; n <= count; ++n) {
        if (smtp.Command("MAIL FROM:<from@mail.test>").rfind("250", 0) != 0) return false;
        if (smtp.Command(std::string("RCPT TO:<") + mailpeers::kDeliveryRecipient + ">").rfind("250", 0) != 0)
            return false;
        if (smtp.Command("DATA").rfind("354", 0) != 0) return false;
        if (smtp.Command("Subject: " + Subject(n) + "\r\n\r\nbody of " + Subject(n) + "\r\n.").rfind("250", 0) != 0)
            return false;
    }
    smtp.Command("QUIT");
    return true;
}

// A POP3 login to box, ended with QUIT when asked (which deletes what was
// marked).
class MAILBOX {
public:
    MAILBOX() : pop3_(mailpeers::kPop3Port) {
        ok_ = pop3_.ok() && pop3_.Reply().rfind("+OK", 0) == 0 &&
              pop3_.Command(std::string("USER ") + mailpeers::kDeliveryAccount).rfind("+OK", 0) == 0 &&
              pop3_.Command(std::string("PASS ") + mailpeers::kDeliveryPassword).rfind("+OK", 0) == 0;
    }
    bool ok() const { return ok_; }
    int Count() {
        const std::string stat = pop3_.Command("STAT");
        return stat.rfind("+OK ", 0) == 0 ? atoi(stat.c_str() + 4) : -1;
    }
    // The subjects of the mails on the server, by their headers.
    std::set<std::string> Subjects() {
        std::set<std::string> subjects;
        const int count = Count();
        for (int n = 1; n <= count; ++n) {
            if (pop3_.Command("TOP " + std::to_string(n) + " 0").rfind("+OK", 0) != 0) break;
            for (std::string line = pop3_.Line(); pop3_.ok() && line != "."; line = pop3_.Line())
                if (line.rfind("Subject: ", 0) == 0) subjects.insert(line.substr(9));
        }
        return subjects;
    }
    void DeleteAll() {
        const int count = Count();
        for (int n = 1; n <= count; ++n) pop3_.Command("DELE " + std::to_string(n));
        pop3_.Command("QUIT");
    }

private:
    LINE_CLIENT pop3_;
    bool ok_ = false;
};


// Every two seconds a login; each mail with a number goes into the table.
std::string MailPool() {
    std::string objects =
        "<TIMER Name=\"Every two\"><PLUGS>" + OutPlug(1) +
        "</PLUGS><FrameMode>1</FrameMode><DayMode>1</DayMode><TimeMode>2</TimeMode>"
        "<TimeFrom>00:00:00</TimeFrom><TimeTo>23:59:59</TimeTo><TimeRepCount>2</TimeRepCount>"
        "<TimeRepUnit>Seconds</TimeRepUnit></TIMER>\n"
        "<RECEIVE-MAIL Name=\"Fetch\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS><Host>127.0.0.1</Host><Port>" +
        std::to_string(mailpeers::kPop3Port) + "</Port><Account>" + mailpeers::kDeliveryAccount +
        "</Account><Password>" + ScrambledPassword(mailpeers::kDeliveryPassword) +
        "</Password><Timeout>10</Timeout></RECEIVE-MAIL>\n"
        "<CONDITION Name=\"Numbered\" Mode=\"varcompare\"><PLUGS>" + InPlug() + OutPlug(2, 1) + OutPlug(3, 0) +
        "</PLUGS><VAR-COMPARE><ITEM Var=\"MailNr\" Op=\"GE\" Value=\"1\" Type=\"long\"/></VAR-COMPARE>"
        "</CONDITION>\n"
        "<ODBC Name=\"Store\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS><Datasource>plmpg</Datasource><UserId>" +
        kUser + "</UserId><Password>" + ScrambledPassword(kPassword) +
        "</Password><Statement>INSERT INTO service_mails(raw) VALUES ('{RawMail}')</Statement></ODBC>\n";
    std::string links = LinkElement("Every two", 1, "Fetch") + LinkElement("Fetch", 2, "Numbered") +
                        LinkElement("Numbered", 2, "Store");
    return PoolFileText("mails", objects, links);
}

class ServiceMailOdbc : public InstalledServiceFixture {
protected:
    void SetUp() override {
        InstalledServiceFixture::SetUp();
        winsock_ok_ = WSAStartup(MAKEWORD(2, 2), &winsock_) == 0;
        ASSERT_TRUE(winsock_ok_);
        const std::string dir = Env("PLM_SERVICE_ODBC_DIR");
        ASSERT_FALSE(dir.empty()) << "run through ctest: the build names the ODBC files";
        ASSERT_TRUE(WritePostgresDataSource(dir));
        PLAIN_CONNECTION db;
        ASSERT_TRUE(db.ok()) << "PostgreSQL does not answer on 127.0.0.1:" << kPostgresPort;
        for (const char* sql : {"DROP TABLE IF EXISTS service_mails", "CREATE TABLE service_mails(raw TEXT)"})
            ASSERT_TRUE(db.Run(sql)) << sql;
        MAILBOX box;
        ASSERT_TRUE(box.ok()) << "dovecot does not answer on 127.0.0.1:" << mailpeers::kPop3Port;
        box.DeleteAll();
        Set("Settings", "ExecuteInfoLevel", "4");
        Set("Settings", "MaxLogFileSize", "200000");
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\mails.vexil", MailPool()));
    }
    void TearDown() override {
        InstalledServiceFixture::TearDown();
        if (winsock_ok_) WSACleanup();
    }
    // The mails of the table, by their subjects.
    static std::set<std::string> Stored() {
        PLAIN_CONNECTION db;
        std::set<std::string> stored;
        for (int n = 1; n <= kMails; ++n) {
            const std::string count = db.Value("SELECT count(*) FROM service_mails WHERE raw LIKE '%Subject: " +
                                               Subject(n) + "\r\n%'");
            if (count != "0" && count != "(none)") stored.insert(Subject(n));
        }
        return stored;
    }
    void StopNow() {
        SERVICE_STATUS status = StopAndWait(kStopMs);
        ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
        service_.reset();
        manager_.reset();
        RemoveIfInstalled();
    }

    WSADATA winsock_ = {};
    bool winsock_ok_ = false;
};

TEST_F(ServiceMailOdbc, AMailIsGoneFromTheServerOnlyOnceItIsInTheTable) {
    ASSERT_TRUE(SendMails(kMails));
    {
        std::set<std::string> onServer;
        for (int attempt = 0; attempt < 100 && static_cast<int>(onServer.size()) < kMails; ++attempt) {
            if (attempt > 0) Sleep(100);
            MAILBOX box;
            onServer = box.Subjects();
        }
        ASSERT_EQ(static_cast<int>(onServer.size()), kMails);
    }

    // Stopped at the moment the first login has ended.
    InstallAndStart();
    const std::string loginEnded = "Fetch: " + Catalog("CloseTcpConnection", nullptr, "RUNINFO");
    ASSERT_TRUE(WaitForLog(loginEnded, 180000)) << Log();
    const SIZE_T peak = PeakServiceMemory(service_->get());
    StopNow();
    std::set<std::string> onServer = MAILBOX().Subjects();
    std::set<std::string> stored = Stored();
    for (int n = 1; n <= kMails; ++n) {
        EXPECT_TRUE(onServer.count(Subject(n)) != 0 || stored.count(Subject(n)) != 0)
            << Subject(n) << " was removed from the server and is in no table";
    }
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kMemoryBound);

    // Started again until the mailbox is empty.
    for (int start = 0; start < 5 && !onServer.empty(); ++start) {
        ASSERT_TRUE(testsupport::WriteFile(log_, ""));
        InstallAndStart();
        WaitForLog(loginEnded, 180000);
        StopNow();
        onServer = MAILBOX().Subjects();
    }
    EXPECT_TRUE(onServer.empty());
    EXPECT_EQ(static_cast<int>(Stored().size()), kMails);
}

}  // namespace
