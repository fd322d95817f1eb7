/*
 * Reads a data view's text through the dialog that holds it.
 */
#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>

namespace testing_support {

std::u16string IDialogDriver::ViewText(int id) const
{
    const ui::IDataView* view = m_dialog.DataView(id);
    // ASSERT_NE would not compile in a function that returns a value.
    EXPECT_NE(view, nullptr) << "no data view " << id;
    return view ? view->Text() : std::u16string();
}

} // namespace testing_support
