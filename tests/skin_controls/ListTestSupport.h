#pragma once

// A data source for the list tests: answers each cell with "r<row>c<column>" (or a fixed text)
// and records every request; clicks and header checks go to gmock expectations.
#include "veneerkit/skin/IListCtrlData.h"
#include "veneerkit/skin/ListCtrl.h"

#include <QString>
#include <QVector>

#include <gmock/gmock.h>

class RecordingListData : public IListCtrlData
{
public:
    void getDispInfo(CListCtrlEx *, vk::NMLVDISPINFO *info) override
    {
        requestedRows.append(info->item.iItem);
        masks.append(info->item.mask);
        if (info->item.mask & vk::LVIF_TEXT)
            info->item.pszText = fixedText.isNull()
                                     ? QStringLiteral("r%1c%2").arg(info->item.iItem).arg(info->item.iSubItem)
                                     : fixedText;
    }
    MOCK_METHOD(void, onClick, (CListCtrlEx *, vk::NMITEMACTIVATE *), (override));
    MOCK_METHOD(void, onHeaderCheck, (CListCtrlEx *, int), (override));

    QVector<int> requestedRows;
    QVector<quint32> masks;
    QString fixedText;
};
