#include "server/HttpServer.h"

#include "server/NbpService.h"
#include "server/WebPages.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace market {
namespace {

constexpr int Workers = 16;
constexpr int ReadTimeoutSeconds = 2; // a client that sends nothing frees its worker soon
constexpr int KeepAliveRequests = 1000;

void Send(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body.constData(), std::size_t(reply.body.size()),
                         reply.contentType.toStdString());
}

} // namespace

struct HttpServer::Impl {
    httplib::Server server;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};
};

HttpServer::HttpServer(const QuoteService& quotes) : d(std::make_unique<Impl>()) {
    httplib::Server& server = d->server;
    // The server owns and deletes the task queue it is given.
    server.new_task_queue = [] { return new httplib::ThreadPool(Workers); };
    server.set_read_timeout(ReadTimeoutSeconds, 0);
    server.set_write_timeout(ReadTimeoutSeconds, 0);
    server.set_keep_alive_timeout(1); // also bounds how long stop() waits for idle clients
    server.set_keep_alive_max_count(KeepAliveRequests);
    server.set_payload_max_length(4096);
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
    if (port == 0)
        return d->server.bind_to_any_port("127.0.0.1");
    return d->server.bind_to_port("127.0.0.1", port) ? port : -1;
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
