#pragma once

#include <QString>

#include <functional>

namespace protocol {

// Where the line driver's "F101" button asks the controller's version text.
class VersionSource {
public:
    virtual ~VersionSource() = default;
    virtual void getVersion(std::function<void(const QString &text)> onText) = 0;
};

}  // namespace protocol
