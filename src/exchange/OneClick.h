#pragma once
// A button that starts a long job takes a double-click as one click.
//
// The job runs the event loop while it waits for the server, so the second
// half of a double-click would reach the button in the middle of the job,
// where a click means 中止: the user's double-click would stop the very job
// it started. The double-click event (and so the release after it) is
// dropped; two separate clicks still count as two.
class QAbstractButton;

namespace Exchange {

void OneClickOnly(QAbstractButton* button);

} // namespace Exchange
