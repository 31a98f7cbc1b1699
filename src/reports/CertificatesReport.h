#pragma once

#include "ReportCaptions.h"
#include "ReportDocument.h"
#include "standings/Awards.h"

// One landscape page for each award: the race, the award and its place, the winner's name in
// large letters, the car, the average time, the date and a line to sign on.
class CertificatesReport
{
public:
    static constexpr const char* kTitle = "Certificates";
    static constexpr const char* kHeading = "Certificate of Achievement";
    static constexpr const char* kNoAwards = "No awards have been won yet, no certificates to print.";
    static constexpr qreal kNamePoints = 44;
    // The name is set smaller down to this size before it takes a second line.
    static constexpr qreal kNameMinPoints = 28;

    // "1st Place - Overall", "2nd Place - Den WOLF", "Den Teamwork Award".
    static QString awardLine(const Award& award);
    // "Car #12  Blue Lightning", or the team of a teamwork award.
    static QString carLine(const Award& award);
    // "Average time 3.1234 seconds", "Team average 3.1500 seconds over 8 runs".
    static QString timeLine(const Award& award);

    static ReportDocument build(const Awards::Result& awards, const ReportCaptions& captions);
};
