#pragma once

// IListCtrlData: the data source of a CListCtrlEx. The list keeps no cell texts of its own in
// virtual mode; it asks the source for every cell it shows.
#include "veneerkit/platform/VeneerkitExport.h"

class CListCtrlEx;
namespace vk {
struct NMLVDISPINFO;
struct NMITEMACTIVATE;
} // namespace vk

class VENEERKIT_API IListCtrlData
{
public:
    virtual ~IListCtrlData() = default;
    // The list needs the cell info->item (iItem, iSubItem) with the parts in info->item.mask.
    virtual void getDispInfo(CListCtrlEx *list, vk::NMLVDISPINFO *info) = 0;
    // The list was clicked.
    virtual void onClick(CListCtrlEx *list, vk::NMITEMACTIVATE *click) = 0;
    // The header check box changed to `state` (1 ticked, 0 clear).
    virtual void onHeaderCheck(CListCtrlEx *list, int state) = 0;
};
