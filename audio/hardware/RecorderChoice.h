#pragma once

class RecordingSource;

// Which recorder the sound card records with, decided here alone. A source installed with
// SoundCard::SetRecordingSource comes first (the test bench's synthesized recordings); else
// the recorder of the card's sound interface (null when it cannot record there).

// The recorder for a new recording; null when there is none (the card then cannot record).
RecordingSource* RecorderForRecording(RecordingSource* installed, RecordingSource* interfaceRecorder);
// The recorder that holds the last recording's samples; null when the last recording had none.
RecordingSource* RecorderForFetch(RecordingSource* installed);
