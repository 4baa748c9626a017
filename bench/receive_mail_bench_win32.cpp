// RECEIVE-MAIL against a plain POP3 retrieval of the same 2 MB mail, in the
// same run; prints the median of each and their ratio. Run by hand:
//   bench_receive_mail                          a POP3 server in this process
//   bench_receive_mail HOST PORT USER PASSWORD  message 1 of that mailbox
// (the mail peer's account big), read and never deleted.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/receive_mail.h"
#include "bench/mail_bench_support_win32.h"
#include "engine/run_context.h"
#include "foundation/xml/xml_document.h"
#include "netlib/smtp_peers_test_support.h"

namespace {

using mailbench::Clock;
using mailbench::LINE_READER;
using mailbench::Seconds;

constexpr int kRounds = 5;

// Puts a mail into POP3's form for the wire: a line that begins with a dot gets a second one, and
// a lone dot ends the message. "a\r\n.b\r\n" becomes "a\r\n..b\r\n.\r\n". The mail must end with a
// line break, or the closing dot would not stand on its own line.
std::string Stuffed(const std::string& mail) {
    std::string wire;
    wire.reserve(mail.size() + mail.size() / 50);
    bool lineStart = true;
    for (char c : mail) {
        if (lineStart && c == '.') wire += '.';
        wire += c;
        lineStart = c == '\n';
    }
    return wire + ".\r\n";
}

// One mailbox of one mail, for every connection.
class POP3_SESSION {
public:
    // The wire text is built once, so stuffing costs nothing during a round. size_ is the length
    // before stuffing, the one announced in the reply to RETR.
    explicit POP3_SESSION(const std::string& mail) : wire_(Stuffed(mail)), size_(mail.size()) {}
    void operator()(SOCKET s) const {
        LINE_READER reader(s);
        mailbench::SendText(s, "+OK ready\r\n");
        std::string line;
        while (reader.Line(&line)) {
            // This test must come before the one for RETR alone, which would match the same line.
            if (line.compare(0, 6, "RETR 1") == 0) {
                mailbench::SendText(s, "+OK " + std::to_string(size_) + " octets\r\n" + wire_);
            } else if (line.compare(0, 4, "RETR") == 0) {
                mailbench::SendText(s, "-ERR no such message\r\n");
            } else {
                // USER and PASS end up here too, so any account and password will do. QUIT gets
                // its answer before the session ends.
                mailbench::SendText(s, "+OK\r\n");
                if (line.compare(0, 4, "QUIT") == 0) return;
            }
        }
    }

private:
    std::string wire_;
    size_t size_;
};

struct MAILBOX {
    std::string host;
    int port;
    std::string user;
    std::string password;
};

// The reference: the same dialogue, the message read in blocks up to its
// terminating line, nothing unstuffed.
size_t PlainRetrieval(const MAILBOX& box) {
    SOCKET s = mailbench::ConnectLoopback(box.host.c_str(), box.port);
    if (s == INVALID_SOCKET) return 0;
    LINE_READER reader(s);
    std::string line;
    std::string message;
    // The server speaks first. Each reply is read before the next command goes out, or the later
    // reads would be one reply behind.
    reader.Line(&line);
    mailbench::SendText(s, "USER " + box.user + "\r\n");
    reader.Line(&line);
    mailbench::SendText(s, "PASS " + box.password + "\r\n");
    reader.Line(&line);
    mailbench::SendText(s, "RETR 1\r\n");
    // The message follows a positive reply only; after -ERR there would be no closing dot to read
    // up to.
    if (reader.Line(&line) && line[0] == '+') reader.Until("\r\n.\r\n", &message);
    mailbench::SendText(s, "QUIT\r\n");
    reader.Line(&line);
    closesocket(s);
    return message.size();
}

// Runs the action outside a task pool: loaded from XML, executed once, then polled every
// millisecond or so while busy. DeleteAfter 0 leaves the mail in place for the next round.
size_t ReceiveMailRun(const MAILBOX& box) {
    mailbench::SILENT_POOL pool;
    ACTION_RECEIVE_MAIL action(&pool);
    const std::string text = "<?xml version=\"1.0\"?><RECEIVE-MAIL><Host>" + box.host + "</Host><Port>" +
                             std::to_string(box.port) + "</Port><Account>" + box.user +
                             "</Account><Timeout>30</Timeout><DeleteAfter>0</DeleteAfter>"
                             "<MultiExecute>0</MultiExecute></RECEIVE-MAIL>";
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    if (document.ParseText(text.c_str(), &line, &column) != 0 || action.LoadFromElement(document.RootElement()) != 0)
        return 0;
    char scrambled[100];
    // The password is not part of the XML; the attribute is set afterwards, in the form that
    // GetPasswordAttribute writes.
    GetPasswordAttribute(box.password.c_str(), scrambled, sizeof scrambled);
    action.SetAttributeText(ReceiveMailAttrPassword, scrambled);
    RUN_CONTEXT context;
    action.Execute(&context);
    while (action.Poll() == PollBusy) Sleep(1);
    // The size is taken from the variable the run leaves in its context; without it the run counts
    // as 0 bytes.
    VARIABLE* raw = context.FindVariable("RawMail");
    return raw != nullptr ? static_cast<size_t>(raw->Length()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const std::string mail = mailpeers::LargeMail();
    // The local server starts in either case; its port is what the default mailbox below points
    // to.
    mailbench::SERVER_THREAD local(POP3_SESSION{mail});
    MAILBOX box = {"127.0.0.1", local.port(), "bench", "bench"};
    // All four arguments are needed to replace the local mailbox; with fewer, they are ignored.
    if (argc >= 5) box = {argv[1], std::atoi(argv[2]), argv[3], argv[4]};

    std::vector<double> plain;
    std::vector<double> action;
    size_t plainBytes = 0;
    size_t actionBytes = 0;
    // The two take turns within each round, so a change in the machine's load touches both. The
    // byte counts printed are those of the last round.
    for (int round = 0; round < kRounds; ++round) {
        Clock::time_point start = Clock::now();
        plainBytes = PlainRetrieval(box);
        plain.push_back(Seconds(start));
        start = Clock::now();
        actionBytes = ReceiveMailRun(box);
        action.push_back(Seconds(start));
    }
    const double p = mailbench::Median(plain);
    const double a = mailbench::Median(action);
    std::printf("a mail of %zu bytes, median of %d rounds (%s:%d)\n", mail.size(), kRounds, box.host.c_str(), box.port);
    std::printf("plain POP3 %8.3f s (%zu bytes read)   RECEIVE-MAIL %8.3f s (RawMail %zu bytes)   ratio %.2f\n", p,
                plainBytes, a, actionBytes, p > 0 ? a / p : 0.0);
    WSACleanup();
    return 0;
}
