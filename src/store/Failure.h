#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a step that can fail hands back instead of an error out-parameter: nothing when it
// worked, else the failure's text, worded for the teacher. The caller decides how the teacher
// is told and what goes to the error log. Functions that return one are [[nodiscard]].
using Failure = std::optional<QString>;

// A value, or the text of the failure that kept it from being made.
template <typename T> class [[nodiscard]] OrFailure {
public:
    OrFailure(T value) : m_value(std::move(value)) {}
    static OrFailure failed(QString why) {
        OrFailure result;
        result.m_failure = std::move(why);
        return result;
    }

    explicit operator bool() const { return m_value.has_value(); }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    // Why there is no value; empty when there is one.
    const QString& failure() const { return m_failure; }

private:
    OrFailure() = default;

    std::optional<T> m_value;
    QString m_failure;
};
