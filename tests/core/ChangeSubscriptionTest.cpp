// SPDX-License-Identifier: MIT
// The one way to listen to committed changes: a subscription hears every change while it is held, and nothing once
// it is destroyed, reset or moved from.
#include "change/ChangeSubscription.h"
#include "budget/cCategory.h"
#include "support/AppFixture.h"

#include <optional>
#include <string>
#include <utility>

namespace pursekin {
namespace {

class ChangeSubscriptionTest : public test::AppFixture
{
protected:
    ChangeSubscriptionTest() { table("category.txt", {"1|Food"}); }

    /// One committed change: a new category.
    void change()
    {
        cCategory& c = *app->gCategory;
        c.AddNew();
        c.setCatDesc("Category " + std::to_string(++made_));
        ASSERT_TRUE(c.Save()) << c.ErrDesc();
    }

    ChangeSubscription counting(int& count)
    {
        return ChangeSubscription(*app->changes, [&count] { ++count; });
    }

private:
    int made_ = 0;
};

TEST_F(ChangeSubscriptionTest, HearsEveryChangeWhileHeldAndNothingOnceDestroyed)
{
    start();
    int heard = 0;
    {
        const ChangeSubscription subscription = counting(heard);
        EXPECT_TRUE(subscription.listening());
        change();
        change();
        EXPECT_EQ(heard, 2);
    }
    change();
    EXPECT_EQ(heard, 2);
}

TEST_F(ChangeSubscriptionTest, ResetStopsListeningAndAnEmptyOneListensToNothing)
{
    start();
    int heard = 0;
    ChangeSubscription subscription = counting(heard);
    subscription.reset();
    EXPECT_FALSE(subscription.listening());
    subscription.reset(); // twice is harmless
    change();
    EXPECT_EQ(heard, 0);
    const ChangeSubscription none;
    EXPECT_FALSE(none.listening());
}

TEST_F(ChangeSubscriptionTest, AMoveHandsTheListeningOnAndAMoveOverOneEndsItsOwn)
{
    start();
    int first = 0;
    int second = 0;
    ChangeSubscription a = counting(first);
    ChangeSubscription b(std::move(a));
    EXPECT_FALSE(a.listening()); // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_TRUE(b.listening());
    change();
    EXPECT_EQ(first, 1);

    // The one moved over stops at once; the one moved in goes on, once.
    ChangeSubscription c = counting(second);
    c = std::move(b);
    change();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    c = ChangeSubscription();
    change();
    EXPECT_EQ(first, 2);
}

TEST_F(ChangeSubscriptionTest, AListenerMayEndAnotherOneWhileTheChangeIsAnnounced)
{
    start();
    int later = 0;
    std::optional<ChangeSubscription> second;
    const ChangeSubscription first(*app->changes, [&second] { second.reset(); });
    second.emplace(counting(later));
    change();
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(second.has_value());
}

} // namespace
} // namespace pursekin
