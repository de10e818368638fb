/*
 * Drives the listener over real loopback sockets: port choice and fallback, request parsing,
 * answer headers, read deadlines, connection bounds, head checks, the limit on bodies parsed at
 * once with its minimum rate, and kept connections. Most tests start a listener through
 * start_echo, whose router sends back as JSON what was parsed, then write raw bytes with
 * http_exchange or a bare socket and check the status, the body, the timing or whether the server
 * hung up. The time windows asserted follow from the deadlines and idle times set in each test or
 * from the library's default limits.
 */
#include "host/net/listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/test_support/http_client.h"

using namespace domelia;
using namespace std::chrono_literals;
using testkit::http_exchange;

namespace {

// A port that is free right now (bound then released).
std::uint16_t free_port() {
  // The bound socket is a temporary, so the port is released at the end of this statement and is
  // only likely to be free when a test binds it.
  return platform::Socket::listen_tcp("127.0.0.1", 0).value.local_port().value;
}

// Answers with what the listener understood of the request.
net::Response echo(const net::Request& r) {
  // Sending content_length beside body lets the tests tell the parsed length apart from the bytes
  // actually read; the members come back in ascending key order, which
  // EveryAnswerClosesAndForbidsCaching relies on.
  return net::json_response(200, {{"method", r.method},
                                  {"path", r.path},
                                  {"query", r.query},
                                  {"token", r.token},
                                  {"body", r.body},
                                  {"length", r.content_length}});
}

std::unique_ptr<net::Listener> start_echo(net::ListenOptions o = {}, net::Router router = echo,
                                          net::HeadCheck check = nullptr) {
  o.address = "127.0.0.1";
  // open falls back to default_port only when requested_port is 0 and tries is positive, so only
  // then does the fixed Wi-Fi default need replacing with a free port.
  if (o.requested_port == 0 && o.tries > 0) o.default_port = free_port();
  auto opened = net::Listener::open(o);
  // EXPECT rather than ASSERT: gtest's fatal assertions only compile in functions that return
  // void.
  EXPECT_TRUE(opened.ok) << opened.error;
  auto l = std::move(opened.value);
  l->start(std::move(router), std::move(check));
  return l;
}

nlohmann::json body_of(const testkit::RawAnswer& a) { return nlohmann::json::parse(a.body); }

}  // namespace

// requested_port stays 0 with tries above 0, so the first port tried is default_port, which is
// free here.
TEST(ListenerPorts, RequestedZeroTakesTheDefaultPortWhenFree) {
  net::ListenOptions o;
  o.address = "127.0.0.1";
  o.default_port = free_port();
  auto l = net::Listener::open(o).value;
  EXPECT_EQ(l->port(), o.default_port);
}

TEST(ListenerPorts, TakenPortsAreSkippedThenTheSystemChooses) {
  // Occupy ten consecutive ports, starting from a free one.
  std::vector<platform::Socket> held;
  std::uint16_t first = 0;
  // Up to 20 attempts at finding ten consecutive bindable ports; each retry clears `held`,
  // releasing a partial run.
  for (int attempt = 0; attempt < 20 && held.size() < 10; ++attempt) {
    held.clear();
    first = free_port();
    // Keeps first + 9 within the 16-bit range: a start of 65000 ends at 65009, while one of 65530
    // would wrap at first + 6.
    if (first > 65000) continue;
    for (int i = 0; i < 10; ++i) {
      auto s = platform::Socket::listen_tcp("127.0.0.1", static_cast<std::uint16_t>(first + i));
      if (!s) break;
      held.push_back(std::move(s.value));
    }
  }
  ASSERT_EQ(held.size(), 10u);

  net::ListenOptions o;
  o.address = "127.0.0.1";
  // Ports first + 5 to first + 9 are held, so the first five tries fail before a free one is
  // reached.
  o.requested_port = static_cast<std::uint16_t>(first + 5);
  auto partly = net::Listener::open(o).value;
  EXPECT_GE(partly->port(), first + 10);  // the five taken ones are skipped silently

  o.requested_port = first;
  auto l = net::Listener::open(o).value;
  // Whatever the number of tries, the port lands outside the held run: either past it, or chosen
  // by the system after every try failed.
  EXPECT_TRUE(l->port() < first || l->port() >= first + 10) << l->port();
  l->start(echo);
  auto a = http_exchange(l->port(), "GET /x HTTP/1.1\r\n\r\n");
  EXPECT_EQ(a.status, 200);

  // With a single try on a held port and no system fallback, open fails, and its error must start
  // with the default bind_error_prefix (rfind at position 0 is a starts-with test).
  o.system_fallback = false;
  o.requested_port = first;
  o.tries = 1;
  auto refused = net::Listener::open(o);
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.rfind("Impossible d'ouvrir le port Wi-Fi local : ", 0), 0u);
}

TEST(ListenerRequests, ParsesTheRequestAsTheHouseRulesSay) {
  auto l = start_echo();
  struct Case {
    const char* name;
    std::string request;
    nlohmann::json expected;  // members that must match
  };
  // Only the members listed in `expected` are compared; the cases cover percent-decoding of the
  // path only, the Bearer token lookup, and the leniency of Content-Length parsing.
  std::vector<Case> cases = {
      {"percent-decoded path, raw query", "GET /rejoindre%2Dequipe?a=%2D+b HTTP/1.1\r\n\r\n",
       {{"path", "/rejoindre-equipe"}, {"query", "a=%2D+b"}}},
      {"plus is a space, lone percent kept", "GET /a+b%zz%4 HTTP/1.1\r\n\r\n", {{"path", "/a b%zz%4"}}},
      {"invalid UTF-8 replaced", "GET /x%FFy HTTP/1.1\r\n\r\n", {{"path", "/x\xEF\xBF\xBDy"}}},
      {"method kept as sent", "get / HTTP/1.1\r\n\r\n", {{"method", "get"}}},
      {"lower-case bearer", "GET / HTTP/1.1\r\nAuthorization: bearer abc\r\n\r\n", {{"token", "abc"}}},
      {"bearer trimmed", "GET / HTTP/1.1\r\nauthorization:   Bearer   xyz  \r\n\r\n", {{"token", "xyz"}}},
      {"basic gives none", "GET / HTTP/1.1\r\nAuthorization: Basic abc\r\n\r\n", {{"token", ""}}},
      {"bearer alone gives none", "GET / HTTP/1.1\r\nAuthorization: Bearer\r\n\r\n", {{"token", ""}}},
      {"last header wins", "GET / HTTP/1.1\r\nAuthorization: Bearer a\r\nAUTHORIZATION: Bearer b\r\n\r\n",
       {{"token", "b"}}},
      {"12abc counts as 0", "POST / HTTP/1.1\r\nContent-Length: 12abc\r\n\r\nhello", {{"length", 0}, {"body", ""}}},
      {"plus sign allowed", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello world", {{"body", "hello"}}},
      {"overflow counts as 0", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nabc",
       {{"length", 0}}},
      {"huge length capped", "POST / HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n", {{"length", 4194304}}},
      {"line without colon ignored", "POST / HTTP/1.1\r\nnonsense\r\nContent-Length: 2\r\n\r\nokay",
       {{"body", "ok"}}},
  };
  for (const auto& c : cases) {
    auto a = http_exchange(l->port(), c.request, 8000);
    ASSERT_EQ(a.status, 200) << c.name;
    auto got = body_of(a);
    // Looping over the expected members leaves every other member of the echo unchecked.
    for (auto& [k, v] : c.expected.items()) EXPECT_EQ(got[k], v) << c.name << " / " << k;
  }
}

TEST(ListenerRequests, EveryAnswerClosesAndForbidsCaching) {
  auto l = start_echo();
  auto a = http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(a.headers["Connection"], "close");
  EXPECT_EQ(a.headers["Cache-Control"], "no-store");
  EXPECT_EQ(a.headers["Content-Type"], "application/json; charset=utf-8");
  // Exactly four headers: the three above plus Content-Length, whose value must equal the body
  // size.
  EXPECT_EQ(a.headers.size(), 4u);  // plus Content-Length, nothing else
  EXPECT_EQ(std::stoul(a.headers["Content-Length"]), a.body.size());
  // Members in ascending key order, compact.
  EXPECT_EQ(a.body.rfind("{\"body\":\"\",\"length\":0,\"method\":\"GET\"", 0), 0u) << a.body;
}

TEST(ListenerRequests, MalformedRequestsAreClosedWithoutReply) {
  auto l = start_echo();
  // A request line with no target, an empty request line, and 70000 bytes with no line end; each
  // is closed without a single byte written back.
  for (std::string request : {std::string("GET\r\n\r\n"), std::string("\r\n\r\n"),
                              std::string(70000, 'a')}) {
    auto a = http_exchange(l->port(), request, 8000);
    EXPECT_FALSE(a.replied) << request.substr(0, 20);
    EXPECT_TRUE(a.raw.empty());
  }
  // A head that ends within the limit is still read.
  std::string big = "GET / HTTP/1.1\r\nX-Pad: " + std::string(60000, 'b') + "\r\n\r\n";
  EXPECT_EQ(http_exchange(l->port(), big).status, 200);
}

TEST(ListenerRequests, RequestSplitAcrossSegmentsIsReadWhole) {
  auto l = start_echo();
  auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(s);
  // The pieces split the target, a header name, the blank line and the body; each is sent on its
  // own 150 ms apart, about 750 ms in all.
  for (std::string piece : {"POST /sp", "lit HTTP/1.1\r\nContent-Len", "gth: 11\r\n\r", "\nhello", " world"}) {
    s->send_all(piece);
    std::this_thread::sleep_for(150ms);
  }
  auto a = testkit::parse_answer(testkit::read_all(*s, 8000));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(body_of(a)["path"], "/split");
  EXPECT_EQ(body_of(a)["body"], "hello world");
}

// The silent connection holds a place while another client is served; it is then closed with
// nothing sent, within a window of 2.5 to 5 s around the head deadline.
TEST(ListenerRequests, SilentClientIsDroppedAtTheHeadDeadlineWhileOthersAreServed) {
  auto l = start_echo();
  auto silent = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(silent);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(http_exchange(l->port(), "GET /other HTTP/1.1\r\n\r\n").status, 200);
  std::string got = testkit::read_all(*silent, 9000);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(got.empty());
  EXPECT_GE(waited, 2500ms);  // the head deadline
  EXPECT_LT(waited, 5000ms);
}

TEST(ListenerRequests, ConnectionsBeyondTheBoundAreClosedAtOnce) {
  net::ListenOptions o;
  // Two places only, and a read timeout of 1500 ms so the silent holders are dropped quickly.
  o.max_connections = 2;
  o.io_timeout_ms = 1500;
  auto l = start_echo(o);
  auto a = platform::Socket::connect_tcp("127.0.0.1", l->port());
  auto b = platform::Socket::connect_tcp("127.0.0.1", l->port());
  // The pause lets the accept loop admit both connections before they are counted.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(l->active_connections(), 2u);
  auto start = std::chrono::steady_clock::now();
  auto third = http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n", 3000);
  EXPECT_FALSE(third.replied);
  // A third connection is closed on arrival rather than queued, hence the answer-less end well
  // under a second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  // Once the silent ones time out, the server serves again.
  std::this_thread::sleep_for(1800ms);
  EXPECT_EQ(http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n").status, 200);
}

TEST(ListenerLifecycle, StopEndsTheLoopAndFreesThePort) {
  auto l = start_echo();
  auto port = l->port();
  l->request_stop();
  auto start = std::chrono::steady_clock::now();
  l->wait_stopped();
  // The loop must notice the cleared flag within one poll pause; afterwards the port refuses
  // connections.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_FALSE(platform::Socket::connect_tcp("127.0.0.1", port).has_value());
}

TEST(LanProbe, AcceptsOnlyRoutableIpv4) {
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {{"192.168.1.23", true}, {"10.0.0.5", true},     {"127.0.0.1", false},
               {"127.1.2.3", false},   {"0.0.0.0", false},     {"169.254.10.2", false},
               {"", false},            {"fe80::1", false}};
  for (auto& c : cases) EXPECT_EQ(net::acceptable_lan_address(c.address), c.ok) << c.address;
  std::string probed = net::probe_lan_address();
  // The probe returns either the loopback fallback or an address this filter accepts.
  EXPECT_TRUE(probed == "127.0.0.1" || net::acceptable_lan_address(probed)) << probed;
}

TEST(ListenerRequests, AClientTricklingBytesIsDroppedAtTheRequestDeadline) {
  net::ListenOptions o;
  // With a 500 ms read timeout the head deadline is at most two timeouts, 1 s, while bytes arrive
  // every 300 ms, so no single read ever times out.
  o.io_timeout_ms = 500;  // each read returns in time, but the head must be complete within 1 s
  auto l = start_echo(o);
  auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(s);
  auto start = std::chrono::steady_clock::now();
  // This text is 23 bytes long and holds no blank line, so the 20 bytes sent never complete a
  // head.
  std::string head = "GET /lent HTTP/1.1\r\nX: ";
  bool closed = false;
  for (std::size_t i = 0; i < 20 && !closed; ++i) {
    // send_all starts failing once the server has closed its end, which ends the trickle early.
    closed = !s->send_all(std::string(1, head[i % head.size()]));
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_TRUE(closed);  // the server hung up on its own, well before the 6 s the trickle lasts
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
  EXPECT_EQ(testkit::http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n").status, 200);
}

TEST(ListenerAbuse, OneAddressNeverKeepsAnotherOut) {
  auto l = start_echo();
  // 64 idle sockets and a stream of trickling ones, all from one other address.
  std::vector<platform::Socket> idle;
  for (int i = 0; i < 64; ++i) {
    if (auto s = platform::Socket::connect_tcp("127.0.0.1", l->port(), "127.0.0.2")) idle.push_back(std::move(*s));
  }
  std::this_thread::sleep_for(200ms);
  // Of the 64 idle sockets, at most the per-address bound are admitted.
  EXPECT_LE(l->active_connections(), net::limits::kMaxConnectionsPerAddress);
  std::vector<platform::Socket> trickling;
  for (int round = 0; round < 10; ++round) {
    if (auto s = platform::Socket::connect_tcp("127.0.0.1", l->port(), "127.0.0.2")) {
      // Each round adds a connection promising 100000 bytes, then every trickling one gets one
      // more byte, keeping its body read in progress.
      s->send_all("POST / HTTP/1.1\r\nContent-Length: 100000\r\n\r\n");
      trickling.push_back(std::move(*s));
    }
    for (auto& s : trickling) s.send_all("x");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_exchange(l->port(), "GET /moi HTTP/1.1\r\n\r\n", 3000, "127.0.0.1").status, 200) << round;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << round;
    std::this_thread::sleep_for(300ms);
  }
}

TEST(ListenerAbuse, TheHeadIsJudgedBeforeTheBodyIsRead) {
  std::atomic<int> routed{0};
  auto router = [&](const net::Request& r) {
    ++routed;
    return echo(r);
  };
  // /refus is answered 403 from its head alone; /petit may carry 4 bytes; any other path may carry
  // the whole body limit.
  auto check = [](const net::Request& r) {
    if (r.path == "/refus") return net::HeadVerdict::refuse(net::text_response(403, "non"));
    return net::HeadVerdict::accept(r.path == "/petit" ? 4 : net::kBodyLimit);
  };
  net::ListenOptions refusing;
  refusing.cut_long_bodies = false;
  // Default options cut long bodies; `strict` refuses them with 413 unread.
  auto cutting = start_echo({}, router, check);
  auto strict = start_echo(refusing, router, check);
  struct Case {
    const char* target;
    std::string length;
    int cutting_status, strict_status;
    std::string body;  // as routed by the cutting listener
  } cases[] = {
      {"/refus", "4194304", 403, 403, ""},  // promised 4 MiB, never sent: the answer does not wait
      {"/petit", "10", 200, 413, "0123"},   // past the cap: cut to it, or refused unread
      {"/petit", "4", 200, 200, "0123"},
  };
  for (const auto& c : cases) {
    for (auto* l : {cutting.get(), strict.get()}) {
      auto start = std::chrono::steady_clock::now();
      auto a = http_exchange(l->port(), std::string("POST ") + c.target + " HTTP/1.1\r\nContent-Length: " + c.length +
                                            "\r\n\r\n0123456789", 5000);
      // Each case runs against both listeners; every request sends "0123456789" whatever length it
      // declares.
      const bool cuts = l == cutting.get();
      EXPECT_EQ(a.status, cuts ? c.cutting_status : c.strict_status) << c.target << " " << c.length << " " << cuts;
      if (cuts && a.status == 200) {
        EXPECT_EQ(body_of(a)["body"], c.body);
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << c.target;
    }
  }
  // Three requests reach the router: /petit with length 10 and 4 on the cutting listener, and
  // /petit with 4 on the strict one; the 403 and 413 answers are sent without routing.
  EXPECT_EQ(routed.load(), 3);
}

TEST(ListenerAbuse, AFewBodiesAreParsedAtOnceAndABodyMustKeepAMinimumRate) {
  std::atomic<int> inside{0}, most{0};
  // Counts requests inside the router at once and records the peak in `most`.
  auto router = [&](const net::Request& r) {
    int now = ++inside;
    // On failure compare_exchange_weak reloads `seen`, so the loop ends once `now` is no longer
    // above the recorded peak or the swap succeeds; spurious failures simply retry.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(100ms);
    --inside;
    return echo(r);
  };
  net::ListenOptions o;
  // Raised to 64 so the 16 clients below, all from one address, are admitted together.
  o.max_per_address = 64;
  o.min_body_rate = 1000;  // 2 s of grace, plus 1 s per 1000 bytes
  auto l = start_echo(o, router);
  std::vector<std::thread> clients;
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&] { http_exchange(l->port(), "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"); });
  }
  for (auto& t : clients) t.join();
  EXPECT_GE(most.load(), 2);
  // With 16 concurrent requests and a router held 100 ms each, the peak must show some parallelism
  // yet never exceed kParallelBodies.
  EXPECT_LE(most.load(), static_cast<int>(net::limits::kParallelBodies));

  // 1000 bytes promised, one byte every 100 ms: cut at about 3 s, answered with what arrived.
  auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(s);
  auto start = std::chrono::steady_clock::now();
  s->send_all("POST /lent HTTP/1.1\r\nContent-Length: 1000\r\n\r\n");
  std::thread slow([&] {
    // Stops after 60 bytes (6 s) or as soon as the server has closed the connection.
    for (int i = 0; i < 60 && s->send_all("y"); ++i) std::this_thread::sleep_for(100ms);
  });
  auto answer = testkit::parse_answer(testkit::read_all(*s, 8000));
  auto waited = std::chrono::steady_clock::now() - start;
  slow.join();
  EXPECT_EQ(answer.status, 200);
  EXPECT_LT(body_of(answer)["body"].get<std::string>().size(), 1000u);
  EXPECT_GE(waited, 2500ms);
  EXPECT_LT(waited, 4500ms);
}

namespace {
// A listener that keeps connections open between requests, as the loopback bridge does.
net::ListenOptions kept(std::chrono::milliseconds idle) {
  net::ListenOptions o;
  o.keep_alive_idle = idle;
  return o;
}

// Reads the next answer on a kept connection (the bytes of a later answer stay in `pending`).
testkit::RawAnswer next_answer(platform::Socket& s, std::string& pending, int timeout_ms = 3000) {
  // Bytes read past this answer stay in `pending` and are parsed first by the next call.
  return testkit::parse_answer(testkit::read_answer(s, timeout_ms, false, pending));
}

// True when the server has closed the connection: the end of the stream, and nothing before it.
bool closed_by_server(platform::Socket& s, int timeout_ms = 3000) {
  // Any byte before the end of the stream, such as an unexpected answer, makes this false.
  return testkit::read_all(s, timeout_ms).empty();
}
}  // namespace

TEST(ListenerKeepAlive, RequestsOnOneConnectionAreAnsweredInOrder) {
  auto l = start_echo(kept(2000ms));
  auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(s);
  std::string pending;
  s->send_all("GET /un HTTP/1.1\r\n\r\n");
  auto first = next_answer(*s, pending);
  EXPECT_EQ(body_of(first)["path"], "/un");
  // A kept connection announces keep-alive, unlike the close sent by default.
  EXPECT_EQ(first.headers["Connection"], "keep-alive");
  s->send_all("POST /deux HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(body_of(next_answer(*s, pending))["body"], "hello");
  // Sent in one piece, the second right behind the first's body: both answered, in order.
  s->send_all("POST /trois HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /quatre?x=1 HTTP/1.1\r\n\r\n");
  auto third = next_answer(*s, pending);
  auto fourth = next_answer(*s, pending);
  EXPECT_EQ(body_of(third)["path"], "/trois");
  EXPECT_EQ(body_of(third)["body"], "abc");
  EXPECT_EQ(body_of(fourth)["path"], "/quatre");
  EXPECT_EQ(body_of(fourth)["query"], "x=1");
  // The client's "close" ends it after the answer; so does a client that does not speak HTTP/1.1.
  s->send_all("GET /fin HTTP/1.1\r\nConnection: Keep-Alive, close\r\n\r\n");
  auto last = next_answer(*s, pending);
  EXPECT_EQ(body_of(last)["path"], "/fin");
  EXPECT_EQ(last.headers["Connection"], "close");
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(closed_by_server(*s));
  // An HTTP/1.0 request gets close on a listener that would otherwise keep the connection.
  auto old = http_exchange(l->port(), "GET /ancien HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.headers["Connection"], "close");
}

TEST(ListenerKeepAlive, AnIdleConnectionIsClosedAndCountsTowardTheBoundsMeanwhile) {
  net::ListenOptions o = kept(400ms);
  // Two places for the address, both taken by idle kept connections.
  o.max_per_address = 2;
  auto l = start_echo(o);
  std::string pending;
  auto open_idle = [&] {
    auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
    EXPECT_TRUE(s);
    s->send_all("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(next_answer(*s, pending).status, 200);
    return std::move(*s);
  };
  std::vector<platform::Socket> idle;
  for (int i = 0; i < 2; ++i) idle.push_back(open_idle());
  // Idle kept connections still count as active until the server closes them.
  EXPECT_EQ(l->active_connections(), 2u);
  // Left idle, each is closed by the server after the idle time, and the places come back.
  auto start = std::chrono::steady_clock::now();
  for (auto& s : idle) EXPECT_TRUE(closed_by_server(s));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 1500ms);
  // The pause covers the release of both places after the closings.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(l->active_connections(), 0u);
  EXPECT_EQ(http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n").status, 200);

  // A server that stops does not wait for the idle time of its kept connections.
  auto s = open_idle();
  start = std::chrono::steady_clock::now();
  l->request_stop();
  EXPECT_TRUE(closed_by_server(s));
  // Stopping closes the kept connection well before its 400 ms idle time would.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(ListenerKeepAlive, ANewConnectionTakesTheFullAddressesIdlePlaceNeverABusyOne) {
  auto l = start_echo([] {
    net::ListenOptions o = kept(5000ms);
    o.max_per_address = 2;
    return o;
  }());
  std::string pending;
  // One connection idle after its answer, one busy with a request still arriving.
  auto idle = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(idle);
  idle->send_all("GET /avant HTTP/1.1\r\n\r\n");
  ASSERT_EQ(next_answer(*idle, pending).status, 200);
  auto busy = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(busy);
  busy->send_all("POST /lent HTTP/1.1\r\nContent-Length: 4\r\n\r\n01");
  std::this_thread::sleep_for(100ms);
  // The address is full: the newcomer is served and the idle connection closes at once...
  auto start = std::chrono::steady_clock::now();
  // With the address full, the newcomer evicts the idle connection instead of being dropped; the
  // idle one closes within a second, not after 5 s.
  EXPECT_EQ(http_exchange(l->port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 2000).status, 200);
  EXPECT_TRUE(closed_by_server(*idle));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  // ...while the busy one finishes its request.
  busy->send_all("23");
  // The busy connection was kept and its body completes once the last two bytes arrive.
  EXPECT_EQ(body_of(next_answer(*busy, pending))["body"], "0123");
  // With no idle place left (the busy one is idle again only after its answer; fill it with a
  // request in progress), a newcomer is dropped, and another address is still served.
  busy->send_all("POST /lent HTTP/1.1\r\nContent-Length: 4\r\n\r\n0");
  auto second = platform::Socket::connect_tcp("127.0.0.1", l->port());
  ASSERT_TRUE(second);
  second->send_all("POST /lent HTTP/1.1\r\nContent-Length: 4\r\n\r\n0");
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n", 2000).replied);
  // The dropped newcomer never took a place; the count stays at the two busy connections.
  EXPECT_EQ(l->active_connections(), 2u);
  // The per-address bound does not touch clients from 127.0.0.2.
  EXPECT_EQ(http_exchange(l->port(), "GET / HTTP/1.1\r\n\r\n", 2000, "127.0.0.2").status, 200);
}

TEST(ListenerKeepAlive, ABadSecondRequestIsRefusedAsAFirstOneAndEndsTheConnection) {
  auto check = [](const net::Request& r) {
    if (r.path == "/refus") return net::HeadVerdict::refuse(net::text_response(403, "non"));
    return net::HeadVerdict::accept(r.path == "/petit" ? 4 : net::kBodyLimit);
  };
  net::ListenOptions o = kept(2000ms);
  o.cut_long_bodies = false;
  auto l = start_echo(o, echo, check);
  // A body of exactly its 4-byte cap, accepted on this strict listener.
  const std::string good = "POST /petit HTTP/1.1\r\nContent-Length: 4\r\n\r\n0123";
  struct Case {
    const char* what;
    std::string second;
    int status;  // 0: closed without reply
  } cases[] = {
      {"body past its cap", "POST /petit HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n0123456789", 413},
      {"refused head", "POST /refus HTTP/1.1\r\nContent-Length: 4194304\r\n\r\n", 403},
      {"head past the limit", "GET / HTTP/1.1\r\nX-Pad: " + std::string(70000, 'b') + "\r\n\r\n", 0},
      {"malformed", "GET\r\n\r\n", 0},
  };
  for (const auto& c : cases) {
    // Sent after the first answer, then sent right behind the first request.
    for (bool pipelined : {false, true}) {
      auto s = platform::Socket::connect_tcp("127.0.0.1", l->port());
      ASSERT_TRUE(s);
      std::string pending;
      s->send_all(pipelined ? good + c.second : good);
      auto first = next_answer(*s, pending);
      EXPECT_EQ(first.status, 200) << c.what << pipelined;
      EXPECT_EQ(body_of(first)["body"], "0123") << c.what << pipelined;
      if (!pipelined) s->send_all(c.second);
      auto start = std::chrono::steady_clock::now();
      auto second = next_answer(*s, pending);
      EXPECT_EQ(second.status, c.status) << c.what << pipelined;
      // Only a real answer carries the Connection header; the closed cases have status 0.
      if (c.status != 0) {
        EXPECT_EQ(second.headers["Connection"], "close") << c.what;
      }
      // Whichever way the second request fails, the connection ends at once rather than waiting
      // out the 2 s idle time.
      EXPECT_TRUE(closed_by_server(*s)) << c.what << pipelined;
      EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << c.what << pipelined;
    }
  }
}
