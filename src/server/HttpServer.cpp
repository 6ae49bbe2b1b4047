#include "server/HttpServer.h"

#include "server/NbpService.h"
#include "server/WebPages.h"

#include <QByteArray>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace market {
namespace {

constexpr int MinWorkers = 16;
constexpr int MaxWorkers = 512;       // requests served at once; more wait for a free worker
constexpr int ReadTimeoutSeconds = 2; // one write of an answer
constexpr int HeadDeadlineMs = 5000;  // the whole request (head and body), and the wait for it
constexpr int LingerMs = 500;         // a refused client's time to read the refusal
constexpr qsizetype MaxHeadBytes = 16 * 1024;
constexpr qsizetype MaxBodyBytes = 4096;
constexpr int MaxHeadLines = 100;
constexpr int KeepAliveRequests = 1000;
constexpr int ListenBacklog = 1024;
constexpr std::size_t MaxWaiting = 4096; // connections waiting for a request; the oldest go first
constexpr int StopCheckMs = 100;         // how soon the waiting loop notices stop()

using Clock = std::chrono::steady_clock;

void Send(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body.constData(), std::size_t(reply.body.size()),
                         reply.contentType.toStdString());
}

// Workers started as requests need them, up to MaxWorkers. A worker only ever serves a request
// that has arrived whole, so a slow or idle client holds none.
class GrowingPool {
public:
    GrowingPool() {
        std::lock_guard lock(FMutex);
        while (int(FThreads.size()) < MinWorkers)
            FThreads.emplace_back([this] { work(); });
    }
    ~GrowingPool() { shutdown(); }

    void enqueue(std::function<void()> fn) {
        std::lock_guard lock(FMutex);
        if (FStopping)
            return; // dropped with what it holds
        FJobs.push_back(std::move(fn));
        if (FJobs.size() > FIdle && int(FThreads.size()) < MaxWorkers)
            FThreads.emplace_back([this] { work(); });
        else
            FWake.notify_one();
    }

    void shutdown() {
        {
            std::lock_guard lock(FMutex);
            if (FStopping)
                return;
            FStopping = true;
        }
        FWake.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
        FJobs.clear();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(FMutex);
                ++FIdle;
                FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
                --FIdle;
                if (FStopping || FJobs.empty())
                    return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            job();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    std::size_t FIdle = 0;
    bool FStopping = false;
};

// The library's task queue, run where the library accepts: handing a new connection over to the
// waiting loop takes no time.
class InlineQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// One client connection. Its request, head and body, is gathered by the waiting loop without
// blocking, with caps on its size and lines; the library then parses it from the buffer.
class Connection : public httplib::Stream {
public:
    enum class Head { Incomplete, Complete, TooLarge, BodyTooLarge, Malformed };

    explicit Connection(int fd) : FFd(fd) {}
    ~Connection() override {
        ::shutdown(FFd, SHUT_RDWR);
        ::close(FFd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool hasBuffered() const { return FPos < FBuffer.size(); }
    int served = 0; // requests answered on this connection

    // Takes what has arrived without waiting; notes when the client has stopped sending.
    void receive() {
        for (;;) {
            char chunk[4096];
            const ssize_t n = ::recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                FBuffer.append(chunk, n);
                if (FBuffer.size() - FPos > MaxHeadBytes + MaxBodyBytes + qsizetype(sizeof chunk))
                    return; // enough to judge; the rest waits in the socket
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                FEnded = true;
            return;
        }
    }
    // The client sends no more (closed, or shut its side after a request).
    bool ended() const { return FEnded; }

    // Whether the buffer holds a whole request: the head, and the body its length announces.
    Head head() {
        FBuffer.remove(0, FPos); // what earlier requests used
        FPos = 0;
        // Empty lines before a request line are allowed and skipped.
        while (FBuffer.startsWith("\r\n") || FBuffer.startsWith('\n'))
            FBuffer.remove(0, FBuffer.startsWith('\n') ? 1 : 2);
        qsizetype end = FBuffer.indexOf("\r\n\r\n");
        qsizetype terminator = 4;
        if (const qsizetype lf = FBuffer.indexOf("\n\n"); lf >= 0 && (end < 0 || lf < end)) {
            end = lf;
            terminator = 2;
        }
        const qsizetype headSize = end >= 0 ? end : FBuffer.size();
        if (headSize > MaxHeadBytes || FBuffer.left(headSize).count('\n') > MaxHeadLines)
            return Head::TooLarge;
        if (const qsizetype eol = FBuffer.indexOf('\n'); eol >= 0 && !requestLine(eol))
            return Head::Malformed;
        if (end < 0)
            return Head::Incomplete;
        const std::optional<qsizetype> body = bodyLength(QByteArrayView(FBuffer).first(end));
        if (!body)
            return Head::Malformed;
        if (*body > MaxBodyBytes)
            return Head::BodyTooLarge;
        return FBuffer.size() >= end + terminator + *body ? Head::Complete : Head::Incomplete;
    }

    // Answers a refused request without waiting and stops sending; the waiting loop then lets
    // the client read the answer before it closes the connection.
    void refuse(const char* status) {
        const std::string answer = std::string("HTTP/1.1 ") + status +
                                   "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        [[maybe_unused]] const ssize_t sent =
            ::send(FFd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(FFd, SHUT_WR);
    }
    // Reads and drops what a refused client still sends; false once it has closed.
    bool drain() {
        char chunk[4096];
        for (int k = 0; k < 16; ++k) {
            const ssize_t n = ::recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
            if (n < 0 && errno != EINTR)
                return true;
        }
        return true;
    }

    bool is_readable() const override { return hasBuffered(); }
    bool is_writable() const override { return wait(POLLOUT); }

    // The request was gathered whole before the library reads it: nothing is waited for.
    ssize_t read(char* ptr, size_t size) override {
        if (!hasBuffered())
            return -1;
        const qsizetype n = std::min<qsizetype>(qsizetype(size), FBuffer.size() - FPos);
        std::memcpy(ptr, FBuffer.constData() + FPos, std::size_t(n));
        FPos += n;
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT))
            return -1;
        return ::send(FFd, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return FFd; }

private:
    // "METHOD target HTTP/1.x": anything else is refused before the rest is waited for.
    bool requestLine(qsizetype eol) const {
        QByteArrayView line(FBuffer.constData(), eol);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype space = line.indexOf(' ');
        const qsizetype last = line.lastIndexOf(' ');
        if (space <= 0 || last <= space + 1 || !line.sliced(last + 1).startsWith("HTTP/1."))
            return false;
        for (char c : line.first(space))
            if (c < 'A' || c > 'Z')
                return false;
        return true;
    }

    // The body length a head announces (0 without one); nothing for a length that is no number,
    // given twice, or a body sent in chunks (no request of this server has one).
    static std::optional<qsizetype> bodyLength(QByteArrayView head) {
        std::optional<qsizetype> length;
        for (const QByteArrayView raw :
             QByteArray::fromRawData(head.data(), head.size()).split('\n')) {
            const QByteArray line = raw.toByteArray().trimmed().toLower();
            if (line.startsWith("transfer-encoding:"))
                return std::nullopt;
            if (!line.startsWith("content-length:"))
                continue;
            const QByteArray value = line.mid(15).trimmed();
            bool ok = !value.isEmpty() && value.size() <= 12 && !length;
            for (const char c : value)
                ok = ok && c >= '0' && c <= '9';
            if (!ok)
                return std::nullopt;
            length = value.toLongLong();
        }
        return length.value_or(0);
    }

    bool wait(short events) const {
        pollfd p{FFd, events, 0};
        int ready;
        do
            ready = ::poll(&p, 1, ReadTimeoutSeconds * 1000);
        while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

    template <typename Get> void address(Get get, std::string& ip, int& port) const {
        sockaddr_in in{};
        socklen_t length = sizeof in;
        char text[INET_ADDRSTRLEN] = {};
        if (get(FFd, reinterpret_cast<sockaddr*>(&in), &length) == 0 && in.sin_family == AF_INET &&
            ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) {
            ip = text;
            port = ntohs(in.sin_port);
        }
    }

    int FFd;
    QByteArray FBuffer;
    qsizetype FPos = 0;
    bool FEnded = false;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// The one thread that waits for requests: every connection without a whole request sits here,
// in one poll, until its request has arrived (then a worker serves it), it is refused, its
// deadline passes or its client goes. Slow, idle and kept-alive connections thus hold no
// worker, and a normal request is served at once however many of them there are.
class WaitingLoop {
public:
    using Serve = std::function<void(ConnectionPtr)>;

    WaitingLoop() { FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~WaitingLoop() {
        stop();
        if (FWake >= 0)
            ::close(FWake);
    }

    void start(Serve serve) {
        FServe = std::move(serve);
        FStopping = false;
        FThread = std::thread([this] { run(); });
    }
    void stop() {
        FStopping = true;
        wake();
        if (FThread.joinable())
            FThread.join();
        std::lock_guard lock(FMutex);
        FIncoming.clear();
    }

    // A connection to wait on: a new one, or one whose last answer went out (kept alive).
    void add(ConnectionPtr connection) {
        {
            std::lock_guard lock(FMutex);
            if (FStopping)
                return;
            FIncoming.push_back(std::move(connection));
        }
        wake();
    }

private:
    struct Waiting {
        ConnectionPtr connection;
        Clock::time_point deadline;
        bool refused = false; // told and shut for sending: waits for the client to close
    };

    void wake() {
        if (FWake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(FWake, &one, sizeof one);
        }
    }

    void run() {
        std::deque<Waiting> waiting; // oldest first
        std::vector<pollfd> polled;
        while (!FStopping) {
            const Clock::time_point now = Clock::now();
            {
                std::lock_guard lock(FMutex);
                for (ConnectionPtr& c : FIncoming) {
                    waiting.push_back(
                        {std::move(c), now + std::chrono::milliseconds(HeadDeadlineMs), false});
                    // A request already buffered behind the last one is served at once.
                    if (waiting.back().connection->hasBuffered())
                        judge(waiting.back(), now);
                }
                FIncoming.clear();
            }
            std::erase_if(waiting, [](const Waiting& w) { return !w.connection; });
            // Too many at once: the ones waiting longest are dropped first.
            while (waiting.size() > MaxWaiting)
                waiting.pop_front();

            long long wait = StopCheckMs;
            polled.assign(1, pollfd{FWake, POLLIN, 0});
            for (const Waiting& w : waiting) {
                polled.push_back({w.connection->socket(), POLLIN, 0});
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now);
                wait = std::min<long long>(wait, left.count() + 1);
            }
            const int ready = ::poll(polled.data(), polled.size(), int(std::max(0LL, wait)));
            if (ready < 0 && errno != EINTR)
                break;
            if (polled[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto n = ::read(FWake, &count, sizeof count);
            }
            const Clock::time_point after = Clock::now();
            for (std::size_t i = 0; i < waiting.size(); ++i) {
                Waiting& w = waiting[i];
                const bool readable = ready > 0 && polled[i + 1].revents != 0;
                if (w.refused) {
                    if ((readable && !w.connection->drain()) || after >= w.deadline)
                        w.connection.reset();
                    continue;
                }
                if (readable)
                    w.connection->receive();
                if (readable || after >= w.deadline)
                    judge(w, after);
            }
            std::erase_if(waiting, [](const Waiting& w) { return !w.connection; });
        }
        // Stopped: every waiting connection is closed as it goes.
    }

    // Hands a whole request to a worker, refuses a bad or late one, or lets it wait on.
    void judge(Waiting& w, Clock::time_point now) {
        const auto refuse = [&](const char* status) {
            w.connection->refuse(status);
            w.refused = true;
            w.deadline = now + std::chrono::milliseconds(LingerMs);
        };
        switch (w.connection->head()) {
        case Connection::Head::Complete:
            FServe(std::move(w.connection));
            return;
        case Connection::Head::TooLarge:
            return refuse("431 Request Header Fields Too Large");
        case Connection::Head::BodyTooLarge:
            return refuse("413 Payload Too Large");
        case Connection::Head::Malformed:
            return refuse("400 Bad Request");
        case Connection::Head::Incomplete:
            break;
        }
        if (w.connection->ended()) {
            w.connection.reset(); // gone before its request was whole
            return;
        }
        if (now < w.deadline)
            return;
        // Too slow: a request begun, or none on a new connection, is told so; a kept-alive
        // connection that stays idle is closed quietly.
        if (w.connection->served == 0 || w.connection->hasBuffered())
            refuse("408 Request Timeout");
        else
            w.connection.reset();
    }

    int FWake = -1;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
    std::mutex FMutex;
    std::vector<ConnectionPtr> FIncoming;
    Serve FServe;
};

// The library's server with connections gathered by the waiting loop and served by the pool.
class GuardedServer : public httplib::Server {
public:
    ~GuardedServer() override { finish(); }

    // Starts the waiting loop and the workers; finish() ends them (the loop first, so that no
    // request is handed to a pool that has gone).
    void begin() {
        FPool = std::make_unique<GrowingPool>();
        FWaiting.start([this](ConnectionPtr c) {
            FPool->enqueue([this, c]() mutable { serve(std::move(c)); });
        });
    }
    void finish() {
        FWaiting.stop();
        if (FPool)
            FPool->shutdown();
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        FWaiting.add(std::make_shared<Connection>(sock));
        return true;
    }

    // Answers the request gathered (and any whole one behind it), then gives the connection
    // back to the waiting loop unless it is to close.
    void serve(ConnectionPtr connection) {
        while (connection->served < KeepAliveRequests) {
            ++connection->served;
            bool closed = false;
            if (!process_request(*connection, connection->served == KeepAliveRequests, closed,
                                 [](httplib::Request&) {}) ||
                closed)
                return;
            if (!connection->hasBuffered() || connection->head() != Connection::Head::Complete)
                break;
        }
        if (connection->served < KeepAliveRequests)
            FWaiting.add(std::move(connection));
    }

    WaitingLoop FWaiting;
    std::unique_ptr<GrowingPool> FPool;
};

// Room for as many open connections as the system lets this process have.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

struct HttpServer::Impl {
    GuardedServer server;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
    std::atomic<int> listener{-1};
};

HttpServer::HttpServer(const QuoteService& quotes) : d(std::make_unique<Impl>()) {
    httplib::Server& server = d->server;
    // The server owns and deletes the task queue it is given.
    server.new_task_queue = [] { return new InlineQueue(); };
    server.set_read_timeout(ReadTimeoutSeconds, 0);
    server.set_write_timeout(ReadTimeoutSeconds, 0);
    server.set_payload_max_length(4096);
    // The listening socket is kept, to give it a longer queue of waiting connections than
    // the library's after binding. SO_REUSEADDR only, in place of the library's SO_REUSEPORT:
    // a restart may bind at once, but no other process can share the port.
    server.set_socket_options([this](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        d->listener = sock;
    });
    server.set_tcp_nodelay(true); // headers and body go out at once, not 40 ms apart

    server.Get("/notowania/notowania.php",
               [&quotes](const httplib::Request& request, httplib::Response& response) {
                   Send(quotes.answer(request.params), response);
               });
    server.Get(R"(/Kursy/xml/([^/]+))",
               [&quotes](const httplib::Request& request, httplib::Response& response) {
                   Send(NbpPage(request.matches[1].str(), quotes.now()), response);
               });
    server.Get("/pomoc.php", [](const httplib::Request& request, httplib::Response& response) {
        Send(HelpPage(request.params), response);
    });
    server.Get(R"(/((obrazki/)?[A-Za-z0-9_-]+\.(html|css|svg|png)))",
               [](const httplib::Request& request, httplib::Response& response) {
                   Send(HelpFile(request.matches[1].str()), response);
               });
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        Send(HomePage(), response);
    });
    server.Get(R"(/kontakt-(\d+)-brenvo-tarvelio-[^/]*)",
               [](const httplib::Request& request, httplib::Response& response) {
                   Send(ContactPage(request.matches[1].str()), response);
               });
    server.Get("/brenvo-tarvelio-wersje", [](const httplib::Request&, httplib::Response& response) {
        Send(VersionsPage(), response);
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("", PlainText);
        });
}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::serveUpdates(const UpdateService& updates) {
    AddUpdateRoutes(d->server, updates);
}

int HttpServer::bind(int port) {
    const int bound = port == 0 ? d->server.bind_to_any_port("127.0.0.1")
                                : (d->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound >= 0 && d->listener >= 0)
        ::listen(d->listener, ListenBacklog); // a second listen() only sets the queue length
    return bound;
}

bool HttpServer::run() {
    d->running = true;
    if (d->stopRequested) { // stop() came first
        d->running = false;
        return true;
    }
    RaiseOpenFileLimit();
    d->server.begin();
    const bool served = d->server.listen_after_bind();
    d->server.finish();
    d->running = false;
    return served || d->stopRequested;
}

void HttpServer::stop() {
    d->stopRequested = true;
    // listen_after_bind() may not have started yet: stop() of the library only ends a
    // running server, so keep asking until it has ended.
    while (d->running) {
        d->server.stop();
        if (!d->running)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace market
