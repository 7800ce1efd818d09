#pragma once
// A location source that answers only when the test says so, and counts what it was asked.
#include "platform/LocationSource.h"

class ScriptedLocationSource final : public LocationSource {
public:
    Authorization status = Authorization::notDetermined;
    int prompts = 0;
    int fixRequests = 0;

    Authorization authorization() const override { return status; }
    void requestWhenInUseAuthorization() override { ++prompts; }
    void requestLocation() override { ++fixRequests; }

    void answerPrompt(Authorization answer)
    {
        status = answer;
        emit authorizationChanged(answer);
    }
};
