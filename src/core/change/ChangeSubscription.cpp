// SPDX-License-Identifier: MIT
#include "change/ChangeSubscription.h"

#include <utility>

namespace pursekin {

// Subscribes in the initializer, so token_ is valid whenever path_ is set.
ChangeSubscription::ChangeSubscription(ChangePath& path, ChangePath::Listener listener)
    : path_(&path), token_(path.subscribe(std::move(listener)))
{
}

ChangeSubscription::~ChangeSubscription()
{
    reset();
}

// The moved-from object is left with a null path, so its destructor and reset do nothing and only
// one object ever unsubscribes this token.
ChangeSubscription::ChangeSubscription(ChangeSubscription&& other) noexcept
    : path_(std::exchange(other.path_, nullptr)), token_(std::exchange(other.token_, 0))
{
}

ChangeSubscription& ChangeSubscription::operator=(ChangeSubscription&& other) noexcept
{
    // Without this guard, reset would unsubscribe and then take back the now-empty fields.
    if (this != &other) {
        // Ends the old subscription before taking over the other one, so it is not left listening.
        reset();
        path_ = std::exchange(other.path_, nullptr);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void ChangeSubscription::reset()
{
    if (path_ != nullptr) {
        // Both fields are cleared before unsubscribing, so a second reset does nothing.
        std::exchange(path_, nullptr)->unsubscribe(std::exchange(token_, 0));
    }
}

} // namespace pursekin
