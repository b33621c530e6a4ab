#pragma once

#include "logic/monitor/SurvoraModel.h"

// The copy of the student PC table (`Survora_Backup`) in which the teacher corrects seat numbers:
// rows in the order of their number `no`; the seat number within the session (`TestNum`, four
// digits) and the seat within the class (`ClassNum`) take digits and are written at once.
class SurvoraBackupModel : public SurvoraModel {
    Q_OBJECT
public:
    using SurvoraModel::SurvoraModel;

    void refresh() override;
    bool isHiddenColumn(const QString& column) const override;

protected:
    bool isEditableText(const QString& column) const override;
    void write(int row, const QString& column, const QVariant& value) override;
};
