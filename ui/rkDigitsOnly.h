#pragma once

class QLineEdit;

// Numeric edits accept typed and pasted digits only; an empty field or a number out of range still
// reaches the data exchange, which reports it.
void rkMakeDigitsOnly(QLineEdit* edit);
