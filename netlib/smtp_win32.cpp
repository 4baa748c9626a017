// The SMTP dialogue on a caller's Winsock connection, with the local
// address for HELO and the local time for the Date header.
#include <windows.h>

#include "netlib/mail_text.h"
#include "netlib/netvane.h"
#include "netlib/smtp.h"
#include "netlib/smtp_dialogue.h"
#include "netlib/socket_stream_win32.h"

void FormatMailDate(char* out, int32_t capacity) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone;
    DWORD state = GetTimeZoneInformation(&zone);
    // Bias counts minutes west; the standard offset east, one hour more in
    // daylight saving time.
    int32_t east = -(int32_t)(zone.Bias + zone.StandardBias);
    if (state == TIME_ZONE_ID_DAYLIGHT) east += 60;
    MAIL_DATE date = {now.wDayOfWeek, now.wDay,    now.wMonth, now.wYear,
                      now.wHour,      now.wMinute, now.wSecond, east};
    FormatMailDateParts(&date, out, capacity);
}

int32_t SmtpSendMessage(SOCKET socket, const char* user, const char* password, const char* sender,
                        const char* recipients, const char* subject, const char* body,
                        const char* attachments, int32_t timeoutSeconds, char* reply,
                        int32_t capacity) {
    char boundary[50];
    MakeMimeBoundary(boundary, sizeof boundary);
    char local[64] = "";
    if (Netvane_GetLocalAddress(socket, local, sizeof local) != 0) local[0] = 0;
    char date[64];
    FormatMailDate(date, sizeof date);

    SMTP_MAIL mail = {};
    mail.localAddress = local;
    mail.user = user;
    mail.password = password;
    mail.sender = sender;
    mail.recipients = recipients;
    mail.subject = subject;
    mail.body = body;
    mail.attachments = attachments;
    mail.date = date;
    mail.boundary = boundary;
    mail.timeoutSeconds = timeoutSeconds;
    SOCKET_STREAM stream(socket);
    stream.ReceiveFirst(timeoutSeconds);
    return RunSmtpDialogue(&stream, &mail, reply, capacity);
}
