#pragma once

class ReviewModel;

// The three exports of the review window (toolbar buttons 3, 4 and 5): each works on the rows
// the window shows, in their current order, with their ticks. The window reads its view again
// when an export returns true (it cleared the ticks).
class ReviewExports {
public:
    virtual ~ReviewExports() = default;

    virtual bool exportWorkbook(ReviewModel& view) = 0;
    virtual bool exportTsc(ReviewModel& view) = 0;
    virtual bool exportRpt(ReviewModel& view) = 0;
};
