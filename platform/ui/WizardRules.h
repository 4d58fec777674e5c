#pragma once

// The button rules of the builder's wizards: Back from the second page on,
// Next up to the last but one, Finish and the continue box on the last page.

namespace kv::ui {

struct WizardButtons {
    bool back = false;
    bool next = false;
    bool finish = false;
    bool continueShown = false;
    bool operator==(const WizardButtons &) const = default;
};

constexpr WizardButtons WizardButtonsFor(int step, int pageCount)
{
    const bool last = step == pageCount - 1;
    return {step > 0, step < pageCount - 1, last, last};
}

} // namespace kv::ui
