#include "Forms/LongProgressFormHost.h"

#include "Forms/LongProgressForm.h"

void TLongProgressFormHost::ShowModal(TLongProgress& operation)
{
    TLongProgressForm form(operation, Owner);
    form.exec();
}
