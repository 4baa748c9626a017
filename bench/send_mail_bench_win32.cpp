// 200 mails through SEND-MAIL against the same mails sent by a plain SMTP
// client, in the same run; prints each time and the ratios. SEND-MAIL runs
// twice: polled straight after each start (the action alone), and as 200
// runs of one task pool ticked the way the service loop ticks, idling until
// the next whole second or until a worker's end wakes it (what a user of
// the service sees). Run by hand:
//   bench_send_mail              an SMTP server in this process
//   bench_send_mail HOST PORT    that server (the mail peer's port 2525)
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "actions/send_mail.h"
#include "bench/mail_bench_support_win32.h"
#include "engine/run_context.h"
#include "engine/service_wake.h"
#include "engine/task_pool.h"
#include "foundation/xml/xml_document.h"

namespace {

using mailbench::Clock;
using mailbench::LINE_READER;
using mailbench::Seconds;

constexpr int kMails = 200;
const char kBody[] = "first line\r\nsecond line\r\n.a dot line\r\nlast line\r\n";

// Takes every mail it is offered.
void SmtpSession(SOCKET s) {
    LINE_READER reader(s);
    mailbench::SendText(s, "220 bench ready\r\n");
    std::string line;
    while (reader.Line(&line)) {
        if (line.compare(0, 4, "EHLO") == 0) {
            mailbench::SendText(s, "250-bench\r\n250 HELP\r\n");
        } else if (line.compare(0, 4, "DATA") == 0) {
            mailbench::SendText(s, "354 go ahead\r\n");
            std::string message;
            if (!reader.Until("\r\n.\r\n", &message)) return;
            mailbench::SendText(s, "250 queued\r\n");
        } else if (line.compare(0, 4, "QUIT") == 0) {
            mailbench::SendText(s, "221 bye\r\n");
            return;
        } else {
            mailbench::SendText(s, "250 ok\r\n");
        }
    }
}

struct SERVER {
    std::string host;
    int port;
};

bool Expect(LINE_READER* reader, char first) {
    std::string reply = mailbench::SmtpReply(reader);
    return !reply.empty() && reply[0] == first;
}

// The reference: one connection per mail, the same commands and message.
bool PlainMail(const SERVER& server, int n) {
    SOCKET s = mailbench::ConnectLoopback(server.host.c_str(), server.port);
    if (s == INVALID_SOCKET) return false;
    LINE_READER reader(s);
    bool ok = Expect(&reader, '2') && mailbench::SendText(s, "EHLO [127.0.0.1]\r\n") && Expect(&reader, '2') &&
              mailbench::SendText(s, "MAIL FROM: <from@mail.test>\r\n") && Expect(&reader, '2') &&
              mailbench::SendText(s, "RCPT TO: <ann@mail.test>\r\n") && Expect(&reader, '2') &&
              mailbench::SendText(s, "DATA\r\n") && Expect(&reader, '3') &&
              mailbench::SendText(s, "From: from@mail.test\r\nTo: ann@mail.test\r\nSubject: mail " +
                                         std::to_string(n) + "\r\n\r\n" + kBody + "..a dot line\r\n\r\n.\r\n") &&
              Expect(&reader, '2') && mailbench::SendText(s, "QUIT\r\n");
    mailbench::SmtpReply(&reader);
    closesocket(s);
    return ok;
}

bool Load(ACTION_SEND_MAIL* action, const SERVER& server) {
    const std::string text = "<?xml version=\"1.0\"?><SEND-MAIL><Server>" + server.host + "</Server><Port>" +
                             std::to_string(server.port) +
                             "</Port><Timeout>10</Timeout><Subject>mail</Subject><RECIPIENTS>"
                             "<RECIP Address=\"ann@mail.test\" Name=\"Ann\"/></RECIPIENTS></SEND-MAIL>";
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    if (document.ParseText(text.c_str(), &line, &column) != 0 || action->LoadFromElement(document.RootElement()) != 0)
        return false;
    action->SetAttributeText(SendMailAttrSender, "Bench <from@mail.test>");
    action->SetAttributeText(SendMailAttrBody, "first line\nsecond line\n.a dot line\nlast line");
    return true;
}

int DirectRuns(const SERVER& server) {
    mailbench::SILENT_POOL pool;
    ACTION_SEND_MAIL action(&pool);
    if (!Load(&action, server)) return 0;
    int ok = 0;
    for (int n = 0; n < kMails; ++n) {
        RUN_CONTEXT context;
        action.Execute(&context);
        while (action.Poll() == PollBusy) Sleep(1);
        if (context.ResultCode() == ResultOk) ++ok;
    }
    return ok;
}

int32_t MsToNextSecond() { return 1000 - static_cast<int32_t>(GetTickCount() % 1000); }

// The service loop's pass: a tick, and after a tick without progress the
// idle sleep to the next whole second that a worker's end cuts short.
int PooledRuns(const SERVER& server) {
    TASK_POOL pool;
    ACTION_SEND_MAIL* action = new ACTION_SEND_MAIL(&pool);
    if (!Load(action, server)) return 0;
    pool.AddObject(action);
    for (int n = 0; n < kMails; ++n) pool.EnqueueRun(action, nullptr);
    while (pool.FirstEntry() != nullptr) {
        const int progress = pool.TickTaskPool();
        if (progress < 0) break;
        if (progress == 0) WaitForServiceWake(MsToNextSecond());
    }
    pool.StopTaskPool();
    return kMails;
}

}  // namespace

int main(int argc, char** argv) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    mailbench::SERVER_THREAD local(&SmtpSession);
    SERVER server = {"127.0.0.1", local.port()};
    if (argc >= 3) server = {argv[1], std::atoi(argv[2])};

    Clock::time_point start = Clock::now();
    int plainOk = 0;
    for (int n = 0; n < kMails; ++n) plainOk += PlainMail(server, n) ? 1 : 0;
    const double plain = Seconds(start);

    start = Clock::now();
    const int directOk = DirectRuns(server);
    const double direct = Seconds(start);

    start = Clock::now();
    PooledRuns(server);
    const double pooled = Seconds(start);

    std::printf("%d mails to %s:%d\n", kMails, server.host.c_str(), server.port);
    std::printf("plain client            %8.3f s (%d accepted)\n", plain, plainOk);
    std::printf("SEND-MAIL, polled       %8.3f s (%d Ok)   ratio %.2f\n", direct, directOk,
                plain > 0 ? direct / plain : 0.0);
    std::printf("SEND-MAIL, task pool    %8.3f s            ratio %.2f\n", pooled, plain > 0 ? pooled / plain : 0.0);
    WSACleanup();
    return 0;
}
