#pragma once

// The database engine: DBEngine, Workspace, Database, Recordset, Field, errors and SQL fragments.
#include "platform/engine/CaseFold.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/FieldTypes.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"
