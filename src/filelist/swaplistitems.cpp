/*
 * Swaps two rows given by 1-based position, throwing SubscriptOutOfRange if either lies outside
 * the list. The swap is in lwDirectory when fileMode is 0, which also sets listOrderChanged to -1,
 * and otherwise in lwDragDrop; both rows end deselected.
 */
#include "filelist/swaplistitems.h"
#include "platform/system/failure.h"

void swapListItems(FileListHost& host, int a, int b)
{
    platform::ListView* list = host.lwDirectory;
    if (*host.fileMode == 0)
        host.files->listOrderChanged = -1;
    else
        list = host.lwDragDrop;
    if (a < 1 || b < 1 || a > list->count() || b > list->count())
        throw platform::makeFailure(platform::failures::SubscriptOutOfRange);
    list->swapRows(a - 1, b - 1, host.options->showAllColumns == 1 ? 9 : 2);
    list->setSelected(a - 1, false);
    list->setSelected(b - 1, false);
}
