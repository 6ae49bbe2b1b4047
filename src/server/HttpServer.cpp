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
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace market {
namespace {

constexpr int MinWorkers = 16;
constexpr int MaxWorkers = 512;       // connections served at once; more wait for a free worker
constexpr int ReadTimeoutSeconds = 2; // one read or write of a request body or answer
constexpr int HeadDeadlineMs = 5000;  // the whole request head, and the wait for it
constexpr int BodyDeadlineMs = 10000; // the whole request body
constexpr qsizetype MaxHeadBytes = 16 * 1024;
constexpr int MaxHeadLines = 100;
constexpr int KeepAliveRequests = 1000;
constexpr int ListenBacklog = 1024;
constexpr int StopCheckMs = 100; // how soon a waiting worker notices stop()

using Clock = std::chrono::steady_clock;

void Send(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body.constData(), std::size_t(reply.body.size()),
                         reply.contentType.toStdString());
}

// Workers started as connections need them, up to MaxWorkers: every connection, slow or idle,
// holds a worker only for itself, so others are served at once.
class GrowingPool : public httplib::TaskQueue {
public:
    GrowingPool() {
        std::lock_guard lock(FMutex);
        while (int(FThreads.size()) < MinWorkers)
            FThreads.emplace_back([this] { work(); });
    }
    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(fn));
        if (FJobs.size() > FIdle && int(FThreads.size()) < MaxWorkers)
            FThreads.emplace_back([this] { work(); });
        else
            FWake.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(FMutex);
            if (FStopping)
                return;
            FStopping = true;
        }
        FWake.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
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
                if (FJobs.empty())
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

// One client connection. The request head is read here, whole, before the library parses it:
// with one deadline for all of it and caps on its size and lines, so a client that sends it
// slowly, endlessly or never cannot hold a worker or memory for long.
class Connection : public httplib::Stream {
public:
    enum class Head { Complete, Closed, TimedOut, TooLarge, Malformed, Stopped };

    Connection(int fd, std::function<bool()> running) : FFd(fd), FRunning(std::move(running)) {}

    bool hasBuffered() const { return FPos < FBuffer.size(); }

    Head readHead() {
        FBuffer.remove(0, FPos); // what earlier requests used
        FPos = 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HeadDeadlineMs);
        for (;;) {
            // Empty lines before a request line are allowed and skipped.
            while (FBuffer.startsWith("\r\n") || FBuffer.startsWith('\n'))
                FBuffer.remove(0, FBuffer.startsWith('\n') ? 1 : 2);
            qsizetype end = FBuffer.indexOf("\r\n\r\n");
            if (const qsizetype lf = FBuffer.indexOf("\n\n"); lf >= 0 && (end < 0 || lf < end))
                end = lf;
            const qsizetype headSize = end >= 0 ? end : FBuffer.size();
            if (headSize > MaxHeadBytes || FBuffer.left(headSize).count('\n') > MaxHeadLines)
                return Head::TooLarge;
            if (const qsizetype eol = FBuffer.indexOf('\n'); eol >= 0 && !requestLine(eol))
                return Head::Malformed;
            if (end >= 0) {
                FBodyDeadline = Clock::now() + std::chrono::milliseconds(BodyDeadlineMs);
                return Head::Complete;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return Head::TimedOut;
            if (!FRunning())
                return Head::Stopped;
            pollfd p{FFd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::min<long long>(left, StopCheckMs)));
            if (ready < 0 && errno != EINTR)
                return Head::Closed;
            if (ready <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(FFd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return Head::Closed;
            if (n > 0)
                FBuffer.append(chunk, n);
        }
    }

    // Answers a refused head and closes gently, so that the client can read the answer.
    void refuse(const char* status) {
        const std::string answer = std::string("HTTP/1.1 ") + status +
                                   "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        write(answer.data(), answer.size());
        ::shutdown(FFd, SHUT_WR);
        char chunk[4096];
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(500);
        for (int k = 0; k < 64 && Clock::now() < until; ++k) {
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, StopCheckMs) <= 0 || ::recv(FFd, chunk, sizeof chunk, 0) <= 0)
                break;
        }
    }

    bool is_readable() const override { return hasBuffered() || wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override {
        if (hasBuffered()) {
            const qsizetype n = std::min<qsizetype>(qsizetype(size), FBuffer.size() - FPos);
            std::memcpy(ptr, FBuffer.constData() + FPos, std::size_t(n));
            FPos += n;
            return n;
        }
        // A body (at most the payload limit) has its own deadline too.
        if (Clock::now() >= FBodyDeadline || !wait(POLLIN))
            return -1;
        return ::recv(FFd, ptr, size, 0);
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
    std::function<bool()> FRunning;
    QByteArray FBuffer;
    qsizetype FPos = 0;
    Clock::time_point FBodyDeadline;
};

// The library's server with connections served through Connection.
class GuardedServer : public httplib::Server {
public:
    // Set before stop(): waiting workers end at once (the library's is_running() stays true
    // until every worker has ended).
    std::atomic<bool> stopping{false};

private:
    bool process_and_close_socket(socket_t sock) override {
        Connection connection(sock, [this] { return !stopping; });
        for (int n = 1; n <= KeepAliveRequests; ++n) {
            const Connection::Head head = connection.readHead();
            if (head == Connection::Head::TooLarge) {
                connection.refuse("431 Request Header Fields Too Large");
                break;
            }
            if (head == Connection::Head::Malformed) {
                connection.refuse("400 Bad Request");
                break;
            }
            if (head == Connection::Head::TimedOut && (n == 1 || connection.hasBuffered()))
                connection.refuse("408 Request Timeout");
            if (head != Connection::Head::Complete)
                break;
            bool closed = false;
            if (!process_request(connection, n == KeepAliveRequests, closed,
                                 [](httplib::Request&) {}) ||
                closed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }
};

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
    server.new_task_queue = [] { return new GrowingPool(); };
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
    const bool served = d->server.listen_after_bind();
    d->running = false;
    return served || d->stopRequested;
}

void HttpServer::stop() {
    d->stopRequested = true;
    d->server.stopping = true;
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
