// The profile photo upload: one multipart part "image" to the person record.

import { uploadFile } from "./upload";

export async function uploadProfilePhoto(personId: string, photo: Blob, fileName: string, type: string): Promise<void> {
  await uploadFile("POST", "/v1/people/{personId}", { personId }, "image", new File([photo], fileName, { type }));
}
