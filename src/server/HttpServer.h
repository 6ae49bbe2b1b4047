#pragma once

#include "server/Service.h"
#include "server/UpdateService.h"

#include <memory>

// The HTTP side of tarvelio-serwer: the quote server's path and the maker's web pages on
// 127.0.0.1 only. Slow or idle clients cannot stop it: one thread waits on every connection
// until its request has arrived whole (head within 16 KB and 100 lines, a body of at most 4 KB,
// all within 5 s; at most 4096 connections wait, the oldest dropped first), and only then does
// a worker (up to 512 at once) serve it.
namespace market {

class HttpServer {
public:
    explicit HttpServer(const QuoteService& quotes);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Adds the update service and the connectivity page (before run()).
    void serveUpdates(const UpdateService& updates);

    // Binds to 127.0.0.1:port (0: any free port); returns the port, or -1 when it failed.
    int bind(int port);
    // Serves until stop(); false when the server could not run.
    bool run();
    // Ends run() from any thread; safe to call before run() starts and more than once.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace market
