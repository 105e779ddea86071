#pragma once

#include <QString>

#include <stdexcept>

// Why gravolin-carnet will not do what it was asked, in words for the user.
// Nothing has been written when it is thrown.
class ERefusCarnet : public std::runtime_error {
public:
    explicit ERefusCarnet(const QString &message)
        : std::runtime_error(message.toStdString()), Message_(message)
    {
    }

    const QString &Message() const { return Message_; }

private:
    QString Message_;
};
