#include "actions/mail_connection.h"

#include <new>

#include "engine/alloc_report.h"
#include "engine/report.h"

bool MAIL_CONNECTION::Open(const char* host, int32_t port) {
    CloseAfterFailure();
    socket_ = TcpConnect(host, port);
    if (socket_ == kNoMailSocket) return false;
    stream_.reset(new (std::nothrow) MAIL_SOCKET_STREAM(socket_));
    if (stream_) reader_.reset(new (std::nothrow) BUFFERED_READER(stream_.get()));
    // One test covers both allocations, because reader_ is still null when the stream could not be
    // made.
    if (reader_) return true;
    ReportAllocFailure();
    CloseAfterFailure();
    return false;
}

int MAIL_CONNECTION::ReadLine(char* buffer, int capacity, int32_t timeoutSeconds, int32_t* length) {
    // Set first, so that the early returns also leave a defined count.
    if (length != nullptr) *length = 0;
    if (capacity <= 0) return MailLineFull;
    // The reader terminates what it stores; clearing the whole buffer for
    // each short line of a large message would cost more than the reading.
    buffer[0] = '\0';
    if (!reader_) return MailLineFailed;
    READ_END end = READ_END::kClosed;
    if (reader_->ReadLine(buffer, capacity, timeoutSeconds, length, &end) != 0) return MailLineFailed;
    switch (end) {
    case READ_END::kLineFeed: return MailLineRead;
    case READ_END::kFull: return MailLineFull;
    case READ_END::kQuiet: ReportMessage(MessageError, "ConnectionTimeout"); return MailLineFailed;
    default: return MailLineFailed;
    }
}

bool MAIL_CONNECTION::HasBytesWaiting() const {
    if (!reader_) return false;
    if (reader_->buffered() > 0) return true;
    int32_t pending = 0;
    return stream_->PendingCount(&pending) == 0 && pending > 0;
}

void MAIL_CONNECTION::Forget() {
    // The reader holds a plain pointer to the stream and therefore goes first.
    reader_.reset();
    stream_.reset();
    socket_ = kNoMailSocket;
}

MAIL_SOCKET MAIL_CONNECTION::Release() {
    const MAIL_SOCKET released = socket_;
    Forget();
    return released;
}

void MAIL_CONNECTION::Close() {
    if (socket_ == kNoMailSocket) return;
    TcpCloseGracefully(socket_);
    Forget();
}

void MAIL_CONNECTION::CloseAfterFailure() {
    if (socket_ == kNoMailSocket) return;
    TcpCloseAfterFailure(socket_);
    Forget();
}
