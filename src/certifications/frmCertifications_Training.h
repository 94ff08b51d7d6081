#pragma once

#include "certifications/frmCertifications_Tab.h"

#include <QStringList>

namespace zefra {

// The Training tab: the person's planned and completed courses, each described and given its hours
// from the course list.
class TrainingTab : public CertificationsTab {
    Q_OBJECT
public:
    explicit TrainingTab(CertificationsWorkspace& workspace);

    QList<forms::Control> controls();
    void build();

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    void keyDown(int keyCode) override;
    // A course picked (or listed) in the course list: its risk type, title and hours into the row.
    void describeFromPick(const platform::ui::ListRow& course) override;
    void describe() override;
    void lookupsRefreshed() override;
    // The course lists, read again with the other look-ups.
    QList<platform::ui::DataControl*> lookupLists() const override { return {datCourses, datCourses_Filtered}; }

    platform::ui::RecordGrid* grdtPersons_training = nullptr;
    platform::ui::DataControl* datPersons_training = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DataControl* datCourses_Filtered = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;

protected:
    platform::ui::DropDownGrid* descriptionList() const override { return ddtCourses; }

private:
    struct CourseFacts {
        QString title;
        QVariant hours;
    };
    std::optional<CourseFacts> mCourse(const QString& code, const QString& risk);
    QStringList mCourseRiskTypes(const QString& code);
    QString mTraining_StoredKey() const;
    void mouseDown(int button, int x, int y);

    QHash<QString, CourseFacts> mCourses; // "CODE|RISK" (upper case); read once per refresh
    bool mbCoursesRead = false;
    QString msTrainingHoursKey; // the course key whose hours the current row's Hrs cell got
};

} // namespace zefra
