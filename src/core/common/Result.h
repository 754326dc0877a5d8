// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pursekin {

/// Why an operation the program expects to fail did fail: the text the user is shown, as it is written.
struct Refusal
{
    std::string text;
};

inline Refusal refused(std::string text)
{
    return Refusal{std::move(text)};
}

/// A value, or the refusal that stood in its way. An expected failure travels as data, so the caller decides how
/// it is shown; a fault is still an exception.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Refusal refusal) : state_(std::move(refusal)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    /// The refusal's text; only for a result that is not ok.
    const std::string& message() const { return std::get<1>(state_).text; }

private:
    std::variant<T, Refusal> state_;
};

/// The value-less form: done, or the refusal.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Refusal refusal) : refusal_(std::move(refusal)) {}

    bool ok() const { return !refusal_; }
    explicit operator bool() const { return ok(); }
    /// The refusal's text; only for a result that is not ok.
    const std::string& message() const { return refusal_->text; }

private:
    std::optional<Refusal> refusal_;
};

/// A check that passed or says why not.
using Checked = Result<void>;
/// An operation with effects (a change committed, undone, a setting kept) that was done or says why not; when not,
/// nothing it was asked to do is in place.
using Done = Result<void>;

/// For the table objects, which keep the text of their latest refusal (ErrDesc): true when done, otherwise the
/// refusal's text in `error`.
inline bool keepRefusal(const Done& done, std::string& error)
{
    if (!done) {
        error = done.message();
    }
    return done.ok();
}

} // namespace pursekin
