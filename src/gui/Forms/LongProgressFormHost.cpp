/*
 * Runs an operation in a modal window that lives for one call.
 */
#include "gui/Forms/LongProgressFormHost.h"

#include "gui/Forms/LongProgressForm.h"

void TLongProgressFormHost::ShowModal(TLongProgress& operation)
{
    TLongProgressForm form(operation, Owner);
    form.exec();
}
