// SPDX-License-Identifier: MIT
// The watch's delivery: what a failure names, where ntfy publishes, one rule for the mail's sender.
// The retry and the channels are run end to end in tests/cli/watch_cli_test.cpp.
#include "watch/delivery.h"

#include <array>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zonedesk::watch {
namespace {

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

} // namespace
} // namespace zonedesk::watch
