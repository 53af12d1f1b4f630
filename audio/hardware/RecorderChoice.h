#pragma once

class RecordingSource;

// Which recorder the sound card records with, decided here alone. A source installed with
// SoundCard::SetRecordingSource comes first (the test bench's synthesized recordings); else
// the Open Sound System recorder when its device exists.

// The recorder for a new recording; null when there is none (the card then cannot record).
RecordingSource* RecorderForRecording(RecordingSource* installed);
// The recorder that holds the last recording's samples; null when the last recording had none.
RecordingSource* RecorderForFetch(RecordingSource* installed);
