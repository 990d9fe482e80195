/*
 * Each binding adds one row of closures that carries a value between one control and a Settings
 * field, a RenameOptions field or both. apply, readBack and readOptions walk the rows in the order
 * they were added and skip any row whose closure for that direction is empty. stored fills the
 * Settings side only for a non-null field pointer, so the Settings field of a row is optional. The
 * closures hold the raw control pointers, so the controls must still exist whenever the table is
 * walked.
 */
#include "settings/bindings.h"
#include "platform/system/datetext.h"

namespace {

// The index of the selected button of a group, or -1.
int selectedIndex(const std::vector<platform::OptionButton*>& group)
{
    // The first checked button wins. With none checked the result is -1, which every caller treats
    // as "leave the target as it is".
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return int(i);
    return -1;
}

} // namespace

template <class T>
SettingsBindings::Row SettingsBindings::stored(T Settings::*field, std::function<void(const Settings&)> apply,
                                               std::function<void(Settings&)> readBack)
{
    Row row;
    // With a null field the row stays empty on the Settings side, so apply and readBack pass it by
    // and fields() leaves it out.
    if (field) {
        row.field = field;
        row.apply = std::move(apply);
        row.readBack = std::move(readBack);
    }
    return row;
}

void SettingsBindings::check(platform::CheckBox* box, int Settings::*field, int RenameOptions::*option)
{
    Row row = stored(
        field, [=](const Settings& s) { box->setValue(s.*field); }, [=](Settings& s) { s.*field = box->value(); });
    if (option) {
        row.option = option;
        row.readOptions = [=](RenameOptions& o) { o.*option = box->value(); };
    }
    rows_.push_back(std::move(row));
}

void SettingsBindings::check(platform::CheckBox* box, int RenameOptions::*option)
{
    // The cast picks the overload that takes a Settings field. The null field gives a row that
    // only fills the option.
    check(box, static_cast<int Settings::*>(nullptr), option);
}

void SettingsBindings::text(platform::TextBox* box, QString Settings::*field, QString RenameOptions::*option)
{
    text(box, field, option, nullptr);
}

void SettingsBindings::text(platform::TextBox* box, QString Settings::*field, QString RenameOptions::*option,
                            std::function<QString(const QString&)> loaded)
{
    Row row = stored(
        field, [=](const Settings& s) { box->setText(loaded ? loaded(s.*field) : s.*field); },
        [=](Settings& s) { s.*field = box->text(); });
    if (option) {
        row.option = option;
        row.readOptions = [=](RenameOptions& o) { o.*option = box->text(); };
    }
    rows_.push_back(std::move(row));
}

void SettingsBindings::options(std::vector<platform::OptionButton*> group, int Settings::*field,
                               int RenameOptions::*option)
{
    Row row = stored(
        field,
        [=](const Settings& s) {
            const int index = s.*field;
            // Out-of-range stored values are ignored: with three buttons, a stored 3 or -1 selects
            // nothing and the current selection stays.
            if (index >= 0 && index < int(group.size()))
                group[size_t(index)]->select();
        },
        [=](Settings& s) {
            // When no button is checked, the saved value is left untouched rather than overwritten
            // with -1.
            if (const int index = selectedIndex(group); index >= 0)
                s.*field = index;
        });
    if (option) {
        row.option = option;
        row.readOptions = [=](RenameOptions& o) {
            if (const int index = selectedIndex(group); index >= 0)
                o.*option = index;
        };
    }
    rows_.push_back(std::move(row));
}

void SettingsBindings::options(std::vector<platform::OptionButton*> group, int Settings::*field,
                               bool RenameOptions::*option)
{
    options(group, field);
    // This reuses the row that options(group, field) has just pushed, which has no option of its
    // own. With fewer than two buttons, no option is set at all.
    if (option && group.size() >= 2) {
        Row& row = rows_.back();
        row.option = option;
        // Only the second button is captured. For a pair, the option is true exactly while that
        // button is checked, whichever button held the stored index.
        row.readOptions = [option, second = group[1]](RenameOptions& o) { o.*option = second->isChecked(); };
    }
}

void SettingsBindings::date(QDateEdit* edit, QDate Settings::*field, QString RenameOptions::*option)
{
    Row row = stored(
        field,
        [=](const Settings& s) {
            // An invalid stored date keeps whatever date the edit already shows, so it is not
            // replaced by a null date.
            if ((s.*field).isValid())
                edit->setDate(s.*field);
        },
        [=](Settings& s) { s.*field = edit->date(); });
    if (option) {
        row.option = option;
        row.readOptions = [=](RenameOptions& o) { o.*option = platform::dateText(edit->date()); };
    }
    rows_.push_back(std::move(row));
}

void SettingsBindings::time(QTimeEdit* edit, QTime Settings::*field, QString RenameOptions::*option)
{
    Row row = stored(
        field,
        [=](const Settings& s) {
            if ((s.*field).isValid())
                edit->setTime(s.*field);
        },
        [=](Settings& s) { s.*field = edit->time(); });
    if (option) {
        row.option = option;
        row.readOptions = [=](RenameOptions& o) { o.*option = platform::timeText(edit->time()); };
    }
    rows_.push_back(std::move(row));
}

void SettingsBindings::tab(platform::TabStrip* strip, int Settings::*field)
{
    rows_.push_back(stored(
        field,
        [=](const Settings& s) {
            // The stored value is 1-based: 2 selects the tab at index 1, while 0 or a value above
            // count() selects nothing.
            if (s.*field >= 1 && s.*field <= strip->count())
                strip->setCurrentIndex(s.*field - 1);
        },
        [=](Settings& s) { s.*field = strip->selectedIndex(); }));
}

void SettingsBindings::loadStep(std::function<void(const Settings&)> apply)
{
    // This row has only an apply step, so it runs in its place among the others during a load.
    // readBack, readOptions and fields() all skip it.
    Row row;
    row.apply = std::move(apply);
    rows_.push_back(std::move(row));
}

void SettingsBindings::apply(const Settings& settings) const
{
    for (const Row& row : rows_)
        if (row.apply)
            row.apply(settings);
}

void SettingsBindings::readBack(Settings& settings) const
{
    for (const Row& row : rows_)
        if (row.readBack)
            row.readBack(settings);
}

void SettingsBindings::readOptions(RenameOptions& options) const
{
    for (const Row& row : rows_)
        if (row.readOptions)
            row.readOptions(options);
}

std::vector<SettingsTarget> SettingsBindings::fields() const
{
    std::vector<SettingsTarget> out;
    // Rows without a field, such as load steps and option-only checks, contribute nothing here.
    // The result keeps the order in which the rows were added.
    for (const Row& row : rows_)
        if (row.field)
            out.push_back(*row.field);
    return out;
}

std::vector<OptionsTarget> SettingsBindings::optionFields() const
{
    std::vector<OptionsTarget> out;
    for (const Row& row : rows_)
        if (row.option)
            out.push_back(*row.option);
    return out;
}
