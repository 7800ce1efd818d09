#pragma once
// The application id this binary was built with. It stands in for a bundle identifier: a development build
// (CMake option QUORTERM_DEV_BUILD) carries its own id, so it keeps its folders and secrets apart from the
// installed program's.
#include <QString>

namespace BuildIdentity {

inline const QString releaseApplicationId = QStringLiteral("studio.zelvane.QuorTerm");
inline const QString developmentApplicationId = QStringLiteral("studio.zelvane.QuorTerm.dev");

QString applicationId();

} // namespace BuildIdentity
