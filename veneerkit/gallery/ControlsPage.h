#pragma once

// The gallery page of the skinned controls: every control in each of its states, a virtual list
// with its header check box and a colour list in both of its views.
class QWidget;

QWidget *makeControlsPage(QWidget *parent);
