#include "app/Controls.h"

#include "ui/qt/QtDialog.h"
#include "views/qt/HexEdit.h"

namespace app {

namespace {

// The data view as a page sees it: the hex dump view, through the page's two calls.
class CHexDataView final : public ui::IDataView {
public:
    explicit CHexDataView(views::CHEXEdit* view) : m_view(view) {}
    void ShowHexDump(const uint8_t* data, uint32_t count) override
    {
        m_view->ShowHexDump(data, count);
    }
    std::u16string Text() const override { return ui::qt::FromQString(m_view->Text()); }

private:
    views::CHEXEdit* m_view;
};

} // namespace

void RegisterControls()
{
    ui::qt::ControlFactory::Register(ui::kDataViewClass, [] {
        auto* view = new views::CHEXEdit;
        return ui::qt::CustomControl{view, std::make_unique<CHexDataView>(view)};
    });
}

} // namespace app
