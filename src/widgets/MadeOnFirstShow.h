#pragma once

#include <QWidget>

namespace widgets {

// A widget whose controls are made the first time it is shown or one of them
// is asked for: pages and windows that most sessions never open cost the
// program's start nothing. make() builds the controls once, before the first
// show, so they show with the widget; a view shows its logic's state there.
template<typename Base>
class MadeOnFirstShow : public Base {
public:
    using Base::Base;

    void setVisible(bool visible) override
    {
        if (visible) ensureMade();
        Base::setVisible(visible);
    }

protected:
    virtual void make() = 0;
    bool made() const { return m_made; }
    void ensureMade()
    {
        if (m_made) return;
        m_made = true;
        make();
    }
    // A control of the owner, made first where it is not yet.
    template<typename Owner, typename Control>
    Control *madeControl(Control *Owner::*control)
    {
        ensureMade();
        return static_cast<Owner *>(this)->*control;
    }

private:
    bool m_made = false;
};

}  // namespace widgets
