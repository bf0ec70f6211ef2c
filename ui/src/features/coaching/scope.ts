// The organization and project a meeting's sockets use: taken when the meeting id changes and kept
// while it stays the same, so that switching projects mid-meeting does not move its coaching.
// Values still unknown at that moment are filled in once they become known.

export interface MeetingScope {
  meetingId: string | null;
  orgName: string | null;
  projectName: string | null;
}

export function latchScope(previous: MeetingScope | undefined, meetingId: string | null, current: { orgName: string; projectName: string }): MeetingScope {
  const org = current.orgName || null;
  const project = current.projectName || null;
  if (!previous || previous.meetingId !== meetingId) return { meetingId, orgName: org, projectName: project };
  if (previous.orgName && previous.projectName) return previous;
  return { meetingId, orgName: previous.orgName ?? org, projectName: previous.projectName ?? project };
}
