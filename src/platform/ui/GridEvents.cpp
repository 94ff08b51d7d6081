#include "platform/ui/GridEvents.h"

#include "platform/ui/DataControl.h"

namespace platform::ui {

// Nobody answering: every step goes on, every key as pressed, every failure with its message.

Answer GridEvents::beforeColEdit(RecordGrid&, int, int) { return Answer::GoOn; }
Answer GridEvents::beforeColUpdate(RecordGrid&, int, const QVariant&) { return Answer::GoOn; }
Answer GridEvents::beforeUpdate(RecordGrid&) { return Answer::GoOn; }
Answer GridEvents::beforeInsert(RecordGrid&) { return Answer::GoOn; }
Answer GridEvents::beforeDelete(RecordGrid&) { return Answer::GoOn; }
Answer GridEvents::selChange(RecordGrid&) { return Answer::GoOn; }
int GridEvents::keyDown(RecordGrid&, int keyCode, int) { return keyCode; }
int GridEvents::keyPress(RecordGrid&, int keyAscii) { return keyAscii; }
int GridEvents::error(RecordGrid&, int) { return kDataErrDisplay; }

} // namespace platform::ui
