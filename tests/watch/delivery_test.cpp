// SPDX-License-Identifier: MIT
// The watch's delivery: one retry, the webhook shapes, and one rule for the mail's sender.
#include "watch/delivery.h"

#include <array>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/loopback_http_server.h"
#include "tests/watch/sample_watch_report.h"

#include <nlohmann/json.hpp>

namespace zonedesk::watch {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::LoopbackHttpServer;

std::string unixDefaultSender()
{
    std::array<char, 256> host{};
    EXPECT_EQ(::gethostname(host.data(), host.size() - 1), 0);
    const passwd* user = ::getpwuid(::getuid());
    return user == nullptr ? std::string() : std::string(user->pw_name) + "@" + host.data();
}

TEST(MailSender, TheGivenAddressThenAUserThatIsOneThenTheUnixDefault)
{
    const struct
    {
        const char* from;
        const char* user;
        std::string sender;
    } cases[] = {
        {"watch@example.com", "me@example.net", "watch@example.com"},
        {"", "me@example.net", "me@example.net"},
        {"", "me", unixDefaultSender()}, // a login that is no address is not sent as one
        {"", "", unixDefaultSender()},
    };

    for (const auto& each : cases)
        EXPECT_EQ(mailSender(each.from, each.user), each.sender) << each.from << " / " << each.user;
}

TEST(Deliver, AWebhookIsNamedWithoutItsSecretsAndNtfyPublishesAtItsOwnRoot)
{
    using Kind = NotifyTarget::Kind;
    EXPECT_EQ(targetText({Kind::Webhook, "http://user:hunter2@127.0.0.1:8080/hooks/a?token=SECRET#x"}),
              "http://127.0.0.1:8080/hooks/a");
    EXPECT_EQ(targetText({Kind::Webhook, "https://hooks.example.com/T0/B1/XYZ"}),
              "https://hooks.example.com/T0/B1/XYZ");
    EXPECT_EQ(targetText({Kind::Mail, "me@example.com"}), "me@example.com");

    const struct
    {
        const char* url;
        const char* root;
        const char* topic;
    } ntfy[] = {
        {"https://ntfy.sh/alerts", "https://ntfy.sh/", "alerts"},
        {"https://example.com/ntfy/alerts/?x=1", "https://example.com/ntfy/", "alerts"},
        {"https://ntfy.sh", "https://ntfy.sh/", ""},
    };

    for (const auto& each : ntfy)
        EXPECT_EQ(ntfyRootAndTopic(each.url), std::make_pair(std::string(each.root), std::string(each.topic)))
            << each.url;
}

TEST(Deliver, AFailedPostIsTriedOnceMoreAndTheSecondReasonIsSaid)
{
    DeliverySettings settings;
    settings.timeout = 10s;
    settings.retryPause = 0ms;
    const WatchReport report = test::sampleWatchReport();
    std::ostringstream unused;
    std::string why;
    {
        LoopbackHttpServer server({HttpAnswer::with(500), HttpAnswer::with(204)});
        const NotifyTarget target{NotifyTarget::Kind::Webhook, server.url("/hook")};
        EXPECT_TRUE(deliver(report, target, settings, unused, why)) << why;
        EXPECT_EQ(server.requests().size(), 2U);
    }
    {
        LoopbackHttpServer server({HttpAnswer::with(500), HttpAnswer::with(503)});
        const NotifyTarget target{NotifyTarget::Kind::Webhook, server.url("/hook")};
        EXPECT_FALSE(deliver(report, target, settings, unused, why));
        EXPECT_NE(why.find("503"), std::string::npos) << why;
        EXPECT_EQ(server.requests().size(), 2U);
    }
    // ntfy: the topic goes into the body, the post to the server's root.
    settings.webhookFormat = WebhookFormat::Ntfy;
    LoopbackHttpServer ntfy({HttpAnswer::with(200)});
    ASSERT_TRUE(
        deliver(report, {NotifyTarget::Kind::Webhook, ntfy.url("/my-domains")}, settings, unused, why))
        << why;
    const auto requests = ntfy.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].path, "/");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body).value("topic", ""), "my-domains");
    EXPECT_TRUE(unused.str().empty());
}

} // namespace
} // namespace zonedesk::watch
