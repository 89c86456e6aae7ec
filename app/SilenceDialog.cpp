/*
 * Builds a modal form on the stack, fills it from default-constructed options and, once it is
 * accepted, reads the three fields back into a fresh record.
 */
#include "app/SilenceDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace sonelka {

std::optional<levels::TSilenceOptions> AskSilenceOptions(QWidget* parent) {
  const levels::TSilenceOptions defaults;
  QDialog dialog(parent);
  dialog.setWindowTitle("Stille suchen");
  auto* form = new QFormLayout(&dialog);
  auto* threshold = new QDoubleSpinBox(&dialog);
  // The range comes before the value: the box starts out with 0 to 99.99 and would clamp a
  // negative threshold to 0.
  threshold->setRange(-90, -20);
  threshold->setDecimals(0);
  threshold->setSuffix(" dBFS");
  threshold->setValue(defaults.ThresholdDbfs);
  auto* seconds = new QDoubleSpinBox(&dialog);
  seconds->setRange(0.2, 30);
  seconds->setDecimals(1);
  seconds->setSuffix(" s");
  seconds->setValue(defaults.MinSeconds);
  auto* tracks = new QSpinBox(&dialog);
  tracks->setRange(0, 99);
  // Shown in place of the minimum, 0, which is also where the box starts; options.Tracks then gets
  // that 0.
  tracks->setSpecialValueText("an jeder Stille");
  form->addRow("Leiser als:", threshold);
  form->addRow("Mindestens:", seconds);
  form->addRow("Anzahl Tracks:", tracks);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* search = buttons->addButton("Suchen", QDialogButtonBox::AcceptRole);
  buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  search->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Escape and closing the window also end here as a rejection.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  levels::TSilenceOptions options;
  options.ThresholdDbfs = threshold->value();
  options.MinSeconds = seconds->value();
  options.Tracks = tracks->value();
  return options;
}

}  // namespace sonelka
