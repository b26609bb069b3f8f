#pragma once
// A receiver of the back key (BackManager). Receivers are components, so that one destroyed without
// leaving the manager's stack is noticed and dropped.

class IBackAction {
public:
    virtual ~IBackAction() = default;
    virtual void OnBackAction() = 0;
};
