// The UI kit: every screen and window builds on these. Their looks read the design tokens
// (tokens.css, which the page entry loads first).
export { Button, buttonClass, type ButtonProps, type ButtonSize, type ButtonVariant } from "./Button";
export { IconButton, type IconButtonProps } from "./IconButton";
export { Field, type FieldProps } from "./Field";
export { useFieldControl, type FieldControl } from "./fieldContext";
export { TextInput, type TextInputProps } from "./TextInput";
export { TextArea, type TextAreaProps } from "./TextArea";
export { Select, type SelectOption, type SelectProps } from "./Select";
export { Dialog, DialogClose, type DialogProps } from "./Dialog";
export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { EmptyState, type EmptyStateProps } from "./EmptyState";
export { ErrorState, type ErrorStateProps } from "./ErrorState";
export { Skeleton, type SkeletonProps } from "./Skeleton";
export { Spinner, type SpinnerProps } from "./Spinner";
export { PageHeader, type PageHeaderProps } from "./PageHeader";
export { ListPage, listStatus, type ListPageProps, type ListStatus } from "./ListPage";
export { Tabs, type TabItem, type TabsProps } from "./Tabs";
export { Badge, type BadgeProps, type BadgeTone } from "./Badge";
export { Switch, type SwitchProps } from "./Switch";
export { Checkbox, type CheckboxProps } from "./Checkbox";
export { RadioGroup, type RadioGroupProps, type RadioOption } from "./RadioGroup";
export { Drawer, type DrawerProps } from "./Drawer";
export { DropdownMenu, type DropdownMenuProps, type MenuEntry } from "./DropdownMenu";
export { Popover, PopoverClose, type PopoverProps } from "./Popover";
export { Tooltip, type TooltipProps } from "./Tooltip";
export { Avatar, initials, type AvatarProps } from "./Avatar";
export { VirtualList, type VirtualListProps } from "./VirtualList";
export { FormField, textKey, useZodForm, type FormFieldProps } from "./form";
