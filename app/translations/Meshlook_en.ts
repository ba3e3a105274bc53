<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CStringResorceCommon</name>
    <message>
        <source>不明なエラー(%1)</source>
        <translation>Unknown error (%1)</translation>
    </message>
    <message>
        <source>;;</source>
        <translation>;;</translation>
    </message>
    <message>
        <source>ファイルが不正または破損の可能性があります</source>
        <translation>The file may be invalid or damaged</translation>
    </message>
    <message>
        <source>%1台中%2台目を更新中です…（残り%3台）</source>
        <translation>Updating device %2 of %1... (%3 remaining)</translation>
    </message>
    <message>
        <source>更新後のファームウェアリビジョンを確認中です。この処理は最大で5分間実行されます。</source>
        <translation>Checking the firmware revision after the update. This may take up to 5 minutes.</translation>
    </message>
    <message>
        <source>ファームウェアの更新が完了しました。（完了：%1台、転送のみ完了：%2台、失敗：%3台、未実施：%4台）</source>
        <translation>The firmware update has finished. (Done: %1, transfer only: %2, failed: %3, not run: %4)</translation>
    </message>
    <message>
        <source>ファームウェアの更新が完了しました。（完了：%1台、一部完了または失敗：%2台）
詳細は以下の表または「実行結果をファイルに出力」からご確認ください。</source>
        <translation>The firmware update has finished. (Done: %1, partly done or failed: %2)
See the table below or &quot;Export results to file&quot; for details.</translation>
    </message>
    <message>
        <source>ファームウェアの更新が中断されました。（完了：%1台、転送のみ完了：%2台、失敗：%3台、未実施：%4台、中断：%5台）</source>
        <translation>The firmware update was interrupted. (Done: %1, transfer only: %2, failed: %3, not run: %4, interrupted: %5)</translation>
    </message>
    <message>
        <source>リビジョン不一致</source>
        <translation>Revision mismatch</translation>
    </message>
    <message>
        <source>リビジョン取得失敗</source>
        <translation>Could not read revision</translation>
    </message>
    <message>
        <source>待機中</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>ファイル転送中
(0%)</source>
        <translation>Transferring file
(0%)</translation>
    </message>
    <message>
        <source>転送完了</source>
        <translation>Transfer done</translation>
    </message>
    <message>
        <source>リビジョン確認中</source>
        <translation>Checking revision</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>転送のみ完了
(リビジョン不一致)</source>
        <translation>Transfer only done
(revision mismatch)</translation>
    </message>
    <message>
        <source>転送のみ完了
(リビジョン取得失敗)</source>
        <translation>Transfer only done
(could not read revision)</translation>
    </message>
    <message>
        <source>転送のみ完了
(ファイルリビジョン不明)</source>
        <translation>Transfer only done
(file revision unknown)</translation>
    </message>
    <message>
        <source>未実施</source>
        <translation>Not run</translation>
    </message>
    <message>
        <source>%1 が適用済みのため、更新は実行されませんでした。</source>
        <translation>%1 is already applied; the update was not run.</translation>
    </message>
    <message>
        <source>一部完了(%1)</source>
        <translation>Partly done (%1)</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>失敗</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>失敗
(%1)</source>
        <translation>Failed
(%1)</translation>
    </message>
    <message>
        <source>%1 %2の更新を開始しました。</source>
        <translation>Started updating %1 %2.</translation>
    </message>
    <message>
        <source>%1への%2 (%3) の転送を開始しました。</source>
        <translation>Started transferring %2 (%3) to %1.</translation>
    </message>
    <message>
        <source>%1への%2 (%3) の転送が完了しました。</source>
        <translation>Finished transferring %2 (%3) to %1.</translation>
    </message>
    <message>
        <source>%1への%2 (%3) の転送に失敗しました。（理由：%4）</source>
        <translation>Failed to transfer %2 (%3) to %1. (Reason: %4)</translation>
    </message>
    <message>
        <source>%1は %2 に更新されました。</source>
        <translation>%1 was updated to %2.</translation>
    </message>
    <message>
        <source>%1の更新後のリビジョンを確認できませんでした。</source>
        <translation>Could not confirm the revision of %1 after the update.</translation>
    </message>
    <message>
        <source>%1の更新後のリビジョンとして%2を検出しましたが、転送したファイルのリビジョン(%3)とは異なっています。</source>
        <translation>%1 reports revision %2 after the update, which differs from the revision of the transferred file (%3).</translation>
    </message>
    <message>
        <source>%1のファームウェア更新を中止しました。</source>
        <translation>Aborted the firmware update of %1.</translation>
    </message>
    <message>
        <source>%1 と %2 (%3) がリビジョン一致のため、更新をスキップしました。</source>
        <translation>Skipped the update because %1 and %2 (%3) have the same revision.</translation>
    </message>
    <message>
        <source>リビジョン不明</source>
        <translation>Revision unknown</translation>
    </message>
    <message>
        <source>%1台中%2台目をインポート中です…（残り%3台）</source>
        <translation>Importing into device %2 of %1... (%3 remaining)</translation>
    </message>
    <message>
        <source>CONFIGのインポートが完了しました。（完了：%1台、失敗：%2台）</source>
        <translation>The CONFIG import has finished. (Done: %1, failed: %2)</translation>
    </message>
    <message>
        <source>CONFIGのインポートが中断されました。（完了：%1台、失敗：%2台、中断：%3台）</source>
        <translation>The CONFIG import was interrupted. (Done: %1, failed: %2, interrupted: %3)</translation>
    </message>
    <message>
        <source>実行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>失敗 (%1)</source>
        <translation>Failed (%1)</translation>
    </message>
    <message>
        <source>%1へのCONFIGの適用を開始しました。（使用ファイル：%2）</source>
        <translation>Started applying CONFIG to %1. (File: %2)</translation>
    </message>
    <message>
        <source>%1へのCONFIGの適用が完了しました。</source>
        <translation>Finished applying CONFIG to %1.</translation>
    </message>
    <message>
        <source>%1へのCONFIGの適用に失敗しました。（理由：%2）</source>
        <translation>Failed to apply CONFIG to %1. (Reason: %2)</translation>
    </message>
    <message>
        <source>%1へのCONFIGの適用を中止しました。</source>
        <translation>Aborted applying CONFIG to %1.</translation>
    </message>
    <message>
        <source>%1台中%2台目をエクスポート中です…（残り%3台）</source>
        <translation>Exporting from device %2 of %1... (%3 remaining)</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートが完了しました。（完了：%1台、失敗：%2台）</source>
        <translation>The CONFIG export has finished. (Done: %1, failed: %2)</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートが中断されました。（完了：%1台、失敗：%2台、中断：%3台）</source>
        <translation>The CONFIG export was interrupted. (Done: %1, failed: %2, interrupted: %3)</translation>
    </message>
    <message>
        <source>%1からのCONFIGの取得を開始しました。</source>
        <translation>Started fetching CONFIG from %1.</translation>
    </message>
    <message>
        <source>%1からのCONFIGの取得が完了し、%2として保存しました。</source>
        <translation>Finished fetching CONFIG from %1 and saved it as %2.</translation>
    </message>
    <message>
        <source>%1からのCONFIGの取得に失敗しました。（理由：%2）</source>
        <translation>Failed to fetch CONFIG from %1. (Reason: %2)</translation>
    </message>
    <message>
        <source>%1からのCONFIGの取得を中止しました。</source>
        <translation>Aborted fetching CONFIG from %1.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>CONFIG Export</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートを中断しますか？</source>
        <translation>Interrupt the CONFIG export?</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートの中断処理中です。</source>
        <translation>Interrupting the CONFIG export.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートを中断しました。</source>
        <translation>The CONFIG export was interrupted.</translation>
    </message>
    <message>
        <source>CONFIGのインポート</source>
        <translation>CONFIG Import</translation>
    </message>
    <message>
        <source>CONFIGのインポートを中断しますか？</source>
        <translation>Interrupt the CONFIG import?</translation>
    </message>
    <message>
        <source>CONFIGのインポートの中断処理中です。</source>
        <translation>Interrupting the CONFIG import.</translation>
    </message>
    <message>
        <source>CONFIGのインポートを中断しました。</source>
        <translation>The CONFIG import was interrupted.</translation>
    </message>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>ファームウェア更新を中断しますか？</source>
        <translation>Interrupt the firmware update?</translation>
    </message>
    <message>
        <source>ファームウェア更新の中断処理中です。</source>
        <translation>Interrupting the firmware update.</translation>
    </message>
    <message>
        <source>ファームウェア更新を中断しました。</source>
        <translation>The firmware update was interrupted.</translation>
    </message>
    <message>
        <source>以下のエージェントのCONFIGファイルが見つかりません。
指定したディレクトリ内にCONFIGファイルが存在することを確認してください。</source>
        <translation>The CONFIG files of the following agents were not found.
Make sure the CONFIG files are in the selected folder.</translation>
    </message>
    <message>
        <source>%1 (%2)
</source>
        <translation>%1 (%2)
</translation>
    </message>
    <message>
        <source>更新後のファームウェアリビジョン</source>
        <translation>Firmware revision after update</translation>
    </message>
    <message>
        <source>機器名または機器ラベル</source>
        <translation>Device name or device label</translation>
    </message>
    <message>
        <source>機種名</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>進捗状況</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>実行結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>経路</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>機器ラベルの変更-[%1 %2]</source>
        <translation>Change device label - [%1 %2]</translation>
    </message>
    <message>
        <source>コメントの変更-[%1 %2]</source>
        <translation>Change comment - [%1 %2]</translation>
    </message>
    <message>
        <source>メーカーの変更-[%1 %2]</source>
        <translation>Change maker - [%1 %2]</translation>
    </message>
    <message>
        <source>機種名の変更-[%1 %2]</source>
        <translation>Change model name - [%1 %2]</translation>
    </message>
    <message>
        <source>消費電力の変更-[%1 %2]</source>
        <translation>Change power consumption - [%1 %2]</translation>
    </message>
    <message>
        <source>種類の変更-[%1 %2]</source>
        <translation>Change kind - [%1 %2]</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのスタックポート(%1)がリンクダウンしました。</source>
        <translation>Stack port (%1) of a Korvane switch went link down.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのスタックポート(%1)がリンクアップしました。</source>
        <translation>Stack port (%1) of a Korvane switch went link up.</translation>
    </message>
    <message>
        <source>このPC以外のVRMPマネージャー(%1)が検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。</source>
        <translation>Another VRMP manager (%1) besides this PC was detected. Only one VRMP manager can be used in the same network.</translation>
    </message>
    <message>
        <source>VRMPマネージャー(%1)との重複が解消されました。</source>
        <translation>The conflict with VRMP manager (%1) has been resolved.</translation>
    </message>
    <message>
        <source>このPC以外のVRMPマネージャー(%1)がポート(%2)で検出されました。同一ネットワーク内で使用できるVRMPマネージャーは1台のみです。</source>
        <translation>Another VRMP manager (%1) besides this PC was detected at port (%2). Only one VRMP manager can be used in the same network.</translation>
    </message>
    <message>
        <source>ポート(%2)で検出されたVRMPマネージャー(%1)との重複が解消されました。</source>
        <translation>The conflict with VRMP manager (%1) detected at port (%2) has been resolved.</translation>
    </message>
    <message>
        <source>ファイルに保存</source>
        <translation>Save to File</translation>
    </message>
    <message>
        <source>ファイル送信エラー</source>
        <translation>File send error</translation>
    </message>
    <message>
        <source>タイムアウト</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>ファイル受信エラー</source>
        <translation>File receive error</translation>
    </message>
    <message>
        <source>送信ファイルなし</source>
        <translation>No file to send</translation>
    </message>
    <message>
        <source>ネットワークエラー</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>他の処理を実行中</source>
        <translation>Another operation is running</translation>
    </message>
    <message>
        <source>不正なファイル</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>アクセス権限エラー</source>
        <translation>Access rights error</translation>
    </message>
    <message>
        <source>CONFIGが存在しない</source>
        <translation>CONFIG does not exist</translation>
    </message>
    <message>
        <source>アプリケーションエラー(%1)</source>
        <translation>Application error (%1)</translation>
    </message>
    <message>
        <source>ファームウェアファイル (*.bin)</source>
        <translation>Firmware files (*.bin)</translation>
    </message>
    <message>
        <source>confファイル(*.conf)</source>
        <translation>conf files (*.conf)</translation>
    </message>
    <message>
        <source>テキストファイル (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>すべてのファイル (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>省電力機能：</source>
        <translation>Energy saving: </translation>
    </message>
    <message>
        <source>エコノミーモード</source>
        <translation>Economy mode</translation>
    </message>
    <message>
        <source>ノーマルモード</source>
        <translation>Normal mode</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>無効</source>
        <translation>Disabled</translation>
    </message>
</context>
</TS>
