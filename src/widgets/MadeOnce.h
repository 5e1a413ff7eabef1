#pragma once

#include <QPointer>

namespace widgets {

// A window made the first time it is asked for, and once only: owned by its
// parent, it is not made again after the parent has destroyed it (at the
// end of the program), so a late request finds nothing instead of a new window.
template<typename Window>
class MadeOnce {
public:
    // The window; make() builds it at the first call.
    template<typename Make>
    Window *get(Make make)
    {
        if (!m_made) {
            m_made = true;
            m_window = make();
        }
        return m_window.data();
    }
    // The window where it was made and still lives; never makes it.
    Window *ifMade() const { return m_window.data(); }

private:
    QPointer<Window> m_window;
    bool m_made = false;
};

}  // namespace widgets
