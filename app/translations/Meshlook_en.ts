<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>BaseSettingDialog</name>
    <message>
        <source>基本設定</source>
        <translation>Basic settings</translation>
    </message>
    <message>
        <source>各機能の状態</source>
        <translation>Function status</translation>
    </message>
    <message>
        <source>帯域使用量</source>
        <translation>Bandwidth usage</translation>
    </message>
    <message>
        <source>端末も比較対象に含める</source>
        <translation>Also compare terminals</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>エージェントの監視時間間隔</source>
        <translation>Agent monitoring interval</translation>
    </message>
    <message>
        <source>秒 (2 - 10)</source>
        <translation>s (2 - 10)</translation>
    </message>
    <message>
        <source>エージェントの消失検出までの監視回数</source>
        <translation>Checks before an agent counts as lost</translation>
    </message>
    <message>
        <source>回 (2 - 10)</source>
        <translation>times (2 - 10)</translation>
    </message>
    <message>
        <source>選択中のエージェントの情報更新間隔</source>
        <translation>Update interval of the selected agent</translation>
    </message>
    <message>
        <source>秒 (3 - 300)</source>
        <translation>s (3 - 300)</translation>
    </message>
    <message>
        <source>端末情報の更新間隔</source>
        <translation>Terminal information update interval</translation>
    </message>
    <message>
        <source>秒 (10 - 86400)</source>
        <translation>s (10 - 86400)</translation>
    </message>
    <message>
        <source>生存確認</source>
        <translation>Keep-alive</translation>
    </message>
    <message>
        <source>監視実行間隔</source>
        <translation>Monitoring interval</translation>
    </message>
    <message>
        <source>秒 (1 - 1800)</source>
        <translation>s (1 - 1800)</translation>
    </message>
    <message>
        <source>応答の待ち時間</source>
        <translation>Response wait</translation>
    </message>
    <message>
        <source>秒 (1 - 60)</source>
        <translation>s (1 - 60)</translation>
    </message>
    <message>
        <source>ダウン検出までの失敗回数</source>
        <translation>Failures before down is detected</translation>
    </message>
    <message>
        <source>回 (1 - 100)</source>
        <translation>times (1 - 100)</translation>
    </message>
    <message>
        <source>PoE給電の停止時間</source>
        <translation>PoE supply pause time</translation>
    </message>
    <message>
        <source>一覧マップのプレビューサイズ</source>
        <translation>Network map preview size</translation>
    </message>
    <message>
        <source>スナップショット機能</source>
        <translation>Snapshot</translation>
    </message>
</context>
<context>
    <name>CancelMsgDialog</name>
    <message>
        <source>ファームウェア更新中断</source>
        <translation>Abort the firmware update</translation>
    </message>
    <message>
        <source>種別</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>CFactoryTest</name>
    <message>
        <source>取得失敗</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>機器設定</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>工場検査</source>
        <translation>Factory inspection</translation>
    </message>
</context>
<context>
    <name>ChosenFile</name>
    <message>
        <source>選択したものは通常のファイルではないため、ファームウェアファイルとして使用できません。</source>
        <translation>The selected item is not a regular file and cannot be used as a firmware file.</translation>
    </message>
    <message>
        <source>選択したものは通常のファイルではないため、CONFIGファイルとして使用できません。</source>
        <translation>The selected item is not a regular file and cannot be used as a CONFIG file.</translation>
    </message>
    <message>
        <source>選択したファイルを読み込めないため、ファームウェアファイルとして使用できません。</source>
        <translation>The selected file cannot be read and cannot be used as a firmware file.</translation>
    </message>
    <message>
        <source>選択したファイルを読み込めないため、CONFIGファイルとして使用できません。</source>
        <translation>The selected file cannot be read and cannot be used as a CONFIG file.</translation>
    </message>
    <message>
        <source>選択したファイルはサイズが大きすぎるため、ファームウェアファイルとして使用できません。</source>
        <translation>The selected file is too large to be used as a firmware file.</translation>
    </message>
    <message>
        <source>選択したファイルはサイズが大きすぎるため、CONFIGファイルとして使用できません。</source>
        <translation>The selected file is too large to be used as a CONFIG file.</translation>
    </message>
</context>
<context>
    <name>CJXQ4700Setting</name>
    <message>
        <source>タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?</source>
        <translation>End the tag VLAN setting and open the "VLAN registration" dialog?</translation>
    </message>
    <message>
        <source>デフォルトの名称 </source>
        <translation>Default name </translation>
    </message>
</context>
<context>
    <name>CJXQ4700SettingCommon</name>
    <message>
        <source>設定を変更しています。</source>
        <translation>Changing the setting.</translation>
    </message>
    <message>
        <source>設定が完了しました。</source>
        <translation>The setting is done.</translation>
    </message>
    <message>
        <source>設定に失敗しました。</source>
        <translation>The setting failed.</translation>
    </message>
    <message>
        <source>VLANは32個までしか登録できません。</source>
        <translation>No more than 32 VLANs can be registered.</translation>
    </message>
    <message>
        <source>隣接機器ポートはトランクポートに設定できません。</source>
        <translation>A port with a neighbouring device cannot be made a trunk port.</translation>
    </message>
    <message>
        <source>再起動を実施します。</source>
        <translation>The switch will restart.</translation>
    </message>
    <message>
        <source>再起動を実行しました。</source>
        <translation>The switch was restarted.</translation>
    </message>
    <message>
        <source>削除対象のVLANは使用されているため、削除できません。</source>
        <translation>The VLAN to delete is in use and cannot be deleted.</translation>
    </message>
    <message>
        <source>現在の設定は全て削除されます。</source>
        <translation>All current settings will be deleted.</translation>
    </message>
    <message>
        <source>工場出荷時の状態に戻しました。
使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。
</source>
        <translation>The factory settings were restored.
The following VLAN IDs are in use and were not deleted.
</translation>
    </message>
    <message>
        <source>工場出荷時の状態に戻しました。</source>
        <translation>The factory settings were restored.</translation>
    </message>
    <message>
        <source>フレームカウンターをリセットします。</source>
        <translation>The frame counters will be reset.</translation>
    </message>
    <message>
        <source>異常です。</source>
        <translation>Something is wrong.</translation>
    </message>
    <message>
        <source>QoS機能の設定に失敗しました。
送信シェーピングと受信ポリシングが使用できない組み合わせです。</source>
        <translation>The QoS setting failed.
This transmit shaping and receive policing cannot be used together.</translation>
    </message>
    <message>
        <source>設定を以下の通り変更します。</source>
        <translation>The setting will change as follows.</translation>
    </message>
    <message>
        <source>の設定を以下の通り変更します。</source>
        <translation>setting will change as follows.</translation>
    </message>
    <message>
        <source>実行してもよろしいですか？</source>
        <translation>Do you want to go ahead?</translation>
    </message>
    <message>
        <source>自動解除までの時間 :</source>
        <translation>Time until release :</translation>
    </message>
    <message>
        <source>MACアドレス移動回数閾値 : </source>
        <translation>MAC address move threshold : </translation>
    </message>
    <message>
        <source>ループ検出時の動作 : </source>
        <translation>Action on a loop : </translation>
    </message>
    <message>
        <source>ポートミラーリング : </source>
        <translation>Port mirroring : </translation>
    </message>
    <message>
        <source>追加するVLAN ID</source>
        <translation>VLAN IDs to add</translation>
    </message>
    <message>
        <source>変更するVLAN ID</source>
        <translation>VLAN IDs to change</translation>
    </message>
    <message>
        <source>削除するVLAN ID</source>
        <translation>VLAN IDs to delete</translation>
    </message>
    <message>
        <source>設定できるVLAN IDは2～4096です。</source>
        <translation>The VLAN ID must be 2 to 4096.</translation>
    </message>
    <message>
        <source>すでに登録されているIDです。</source>
        <translation>This ID is already registered.</translation>
    </message>
    <message>
        <source>選択されていません。</source>
        <translation>Nothing is selected.</translation>
    </message>
    <message>
        <source>設定できるMACアドレス移動回数閾値は3～65535です。</source>
        <translation>The MAC address move threshold must be 3 to 65535.</translation>
    </message>
    <message>
        <source>設定できる自動解除までの時間は1-86400です。</source>
        <translation>The time until release must be 1-86400.</translation>
    </message>
    <message>
        <source>使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。
</source>
        <translation>The following VLAN IDs are in use and were not deleted.
</translation>
    </message>
    <message>
        <source>各ポートのVLAN設定情報取得中のため、VLANを削除できません。
VLAN設定情報の取得が完了してから再度実行してください。
</source>
        <translation>VLANs cannot be deleted while the ports' VLAN settings are being read.
Try again once they have been read.
</translation>
    </message>
    <message>
        <source>名前 : </source>
        <translation>Name : </translation>
    </message>
    <message>
        <source>名前 : default</source>
        <translation>Name : default</translation>
    </message>
    <message>
        <source>回(3～65535)</source>
        <translation>times (3-65535)</translation>
    </message>
    <message>
        <source>秒(1～86400)</source>
        <translation>s (1-86400)</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>参加</source>
        <translation>Joined</translation>
    </message>
    <message>
        <source>未参加</source>
        <translation>Not joined</translation>
    </message>
    <message>
        <source>取得中</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>取得失敗</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>ポート</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>回</source>
        <translation>times</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>VLAN IDの作成</source>
        <translation>New VLAN ID</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>グループ</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>スイッチの名称</source>
        <translation>Switch name</translation>
    </message>
    <message>
        <source>ラベル</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>スナップショット</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>省電力機能</source>
        <translation>Energy saving</translation>
    </message>
    <message>
        <source>ループ検出機能</source>
        <translation>Loop detection</translation>
    </message>
    <message>
        <source>MACアドレス移動回数閾値</source>
        <translation>MAC address move threshold</translation>
    </message>
    <message>
        <source>ループ検出時の動作</source>
        <translation>Action on a loop</translation>
    </message>
    <message>
        <source>ポートミラーリング機能</source>
        <translation>Port mirroring</translation>
    </message>
    <message>
        <source>動作モード</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>LEDモード</source>
        <translation>LED mode</translation>
    </message>
    <message>
        <source>フロー制御</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>IGMPスヌーピング</source>
        <translation>IGMP snooping</translation>
    </message>
    <message>
        <source>フレームカウンターのリセット</source>
        <translation>Reset the frame counters</translation>
    </message>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>Export the CONFIG</translation>
    </message>
    <message>
        <source>CONFIGのインポート</source>
        <translation>Import a CONFIG</translation>
    </message>
    <message>
        <source>再起動</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>工場出荷時の状態に戻す</source>
        <translation>Restore the factory settings</translation>
    </message>
    <message>
        <source>基本機能</source>
        <translation>Basic functions</translation>
    </message>
    <message>
        <source>ポートの動作</source>
        <translation>Port in use</translation>
    </message>
    <message>
        <source>クロスストレート自動判別</source>
        <translation>Auto MDI/MDI-X</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>リンクスピードダウンシフト</source>
        <translation>Link speed downshift</translation>
    </message>
    <message>
        <source>VRMP以外のフレームの遮断</source>
        <translation>Block frames other than VRMP</translation>
    </message>
    <message>
        <source>DSCPリマーキング</source>
        <translation>DSCP remarking</translation>
    </message>
    <message>
        <source>送信シェーピング</source>
        <translation>Transmit shaping</translation>
    </message>
    <message>
        <source>受信ポリシング</source>
        <translation>Receive policing</translation>
    </message>
    <message>
        <source>タグVLAN</source>
        <translation>Tag VLAN</translation>
    </message>
    <message>
        <source>アクセスVLAN ID</source>
        <translation>Access VLAN ID</translation>
    </message>
    <message>
        <source>トランクVLAN ID</source>
        <translation>Trunk VLAN ID</translation>
    </message>
    <message>
        <source>マルチプルVLAN</source>
        <translation>Multiple VLAN</translation>
    </message>
    <message>
        <source>参加グループ</source>
        <translation>Groups joined</translation>
    </message>
    <message>
        <source>フレームカウンター</source>
        <translation>Frame counters</translation>
    </message>
    <message>
        <source>送信フレーム</source>
        <translation>Transmitted frames</translation>
    </message>
    <message>
        <source>受信フレーム</source>
        <translation>Received frames</translation>
    </message>
    <message>
        <source>給電クラス</source>
        <translation>Power class</translation>
    </message>
    <message>
        <source>PoE給電</source>
        <translation>PoE supply</translation>
    </message>
    <message>
        <source>VRMPフレームの遮断</source>
        <translation>Block VRMP frames</translation>
    </message>
    <message>
        <source>VRMPフィルター</source>
        <translation>VRMP filter</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>新規</source>
        <translation>New</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>ノーマルモード</source>
        <translation>Normal mode</translation>
    </message>
    <message>
        <source>エコノミーモード</source>
        <translation>Economy mode</translation>
    </message>
    <message>
        <source>ポートを自動シャットダウンしない</source>
        <translation>Do not shut the port down</translation>
    </message>
    <message>
        <source>ポートを自動シャットダウンして自動解除する</source>
        <translation>Shut the port down and release it automatically</translation>
    </message>
    <message>
        <source>使用しない</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>使用する</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>遮断しない</source>
        <translation>Not blocked</translation>
    </message>
    <message>
        <source>遮断する</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>設定項目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>設定値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>ポート%1の基本機能を設定します。</source>
        <translation>Sets the basic functions of port %1.</translation>
    </message>
    <message>
        <source>ポート%1のタグVLANを設定します。</source>
        <translation>Sets the tag VLAN of port %1.</translation>
    </message>
    <message>
        <source>「VLANの登録」で登録したVLANに参加させることができます。</source>
        <translation>The port can join the VLANs registered with "VLAN registration".</translation>
    </message>
    <message>
        <source>「VLANの登録」はこのダイアログの左下のボタンまたは設定メニューから開くことができます。</source>
        <translation>"VLAN registration" opens from the button at the bottom left of this dialog or from the settings menu.</translation>
    </message>
    <message>
        <source>ポート%1のPoE給電を設定します。</source>
        <translation>Sets the PoE supply of port %1.</translation>
    </message>
    <message>
        <source>ネイティブVLAN ID</source>
        <translation>Native VLAN ID</translation>
    </message>
    <message>
        <source>給電しない</source>
        <translation>No supply</translation>
    </message>
    <message>
        <source>ハイブリッドポート</source>
        <translation>Hybrid port</translation>
    </message>
    <message>
        <source>アクセスポート</source>
        <translation>Access port</translation>
    </message>
    <message>
        <source>トランクポート</source>
        <translation>Trunk port</translation>
    </message>
    <message>
        <source>優先度4(最高優先度)</source>
        <translation>Priority 4 (highest)</translation>
    </message>
    <message>
        <source>優先度3</source>
        <translation>Priority 3</translation>
    </message>
    <message>
        <source>優先度2</source>
        <translation>Priority 2</translation>
    </message>
    <message>
        <source>優先度1</source>
        <translation>Priority 1</translation>
    </message>
    <message>
        <source>自動判別(auto)</source>
        <translation>Automatic (auto)</translation>
    </message>
    <message>
        <source>10BASE-T半二重(10-hdx)</source>
        <translation>10BASE-T half duplex (10-hdx)</translation>
    </message>
    <message>
        <source>10BASE-T全二重(10-fdx)</source>
        <translation>10BASE-T full duplex (10-fdx)</translation>
    </message>
    <message>
        <source>100BASE-TX半二重(100-hdx)</source>
        <translation>100BASE-TX half duplex (100-hdx)</translation>
    </message>
    <message>
        <source>100BASE-TX全二重(100-fdx)</source>
        <translation>100BASE-TX full duplex (100-fdx)</translation>
    </message>
    <message>
        <source>1000BASE-T全二重(1000-fdx)</source>
        <translation>1000BASE-T full duplex (1000-fdx)</translation>
    </message>
    <message>
        <source>スニファポート</source>
        <translation>Sniffer port</translation>
    </message>
    <message>
        <source>監視しない</source>
        <translation>Not monitored</translation>
    </message>
    <message>
        <source>送信</source>
        <translation>Transmit</translation>
    </message>
    <message>
        <source>受信</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>送信, 受信</source>
        <translation>Transmit, receive</translation>
    </message>
    <message>
        <source>LINK/ACTモード</source>
        <translation>LINK/ACT mode</translation>
    </message>
    <message>
        <source>OFFモード</source>
        <translation>OFF mode</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>無効</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>監視ポート</source>
        <translation>Monitored port</translation>
    </message>
    <message>
        <source>監視方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>ポート1</source>
        <translation>Port 1</translation>
    </message>
    <message>
        <source>ポート2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>ポート3</source>
        <translation>Port 3</translation>
    </message>
    <message>
        <source>ポート4</source>
        <translation>Port 4</translation>
    </message>
    <message>
        <source>ポート5</source>
        <translation>Port 5</translation>
    </message>
    <message>
        <source>ポート6</source>
        <translation>Port 6</translation>
    </message>
    <message>
        <source>ポート7</source>
        <translation>Port 7</translation>
    </message>
    <message>
        <source>ポート8</source>
        <translation>Port 8</translation>
    </message>
    <message>
        <source>ポート9</source>
        <translation>Port 9</translation>
    </message>
    <message>
        <source>ポート10</source>
        <translation>Port 10</translation>
    </message>
    <message>
        <source>ポート11</source>
        <translation>Port 11</translation>
    </message>
    <message>
        <source>ポート12</source>
        <translation>Port 12</translation>
    </message>
    <message>
        <source>ポート13</source>
        <translation>Port 13</translation>
    </message>
    <message>
        <source>ポート14</source>
        <translation>Port 14</translation>
    </message>
    <message>
        <source>ポート15</source>
        <translation>Port 15</translation>
    </message>
    <message>
        <source>ポート16</source>
        <translation>Port 16</translation>
    </message>
    <message>
        <source>ポート17</source>
        <translation>Port 17</translation>
    </message>
    <message>
        <source>ポート18</source>
        <translation>Port 18</translation>
    </message>
    <message>
        <source>ポート19</source>
        <translation>Port 19</translation>
    </message>
    <message>
        <source>ポート20</source>
        <translation>Port 20</translation>
    </message>
    <message>
        <source>ポート21</source>
        <translation>Port 21</translation>
    </message>
    <message>
        <source>ポート22</source>
        <translation>Port 22</translation>
    </message>
    <message>
        <source>ポート23</source>
        <translation>Port 23</translation>
    </message>
    <message>
        <source>ポート24</source>
        <translation>Port 24</translation>
    </message>
</context>
<context>
    <name>CJXQ4700SettingMirroring</name>
    <message>
        <source>スニファポート</source>
        <translation>Sniffer port</translation>
    </message>
    <message>
        <source>監視ポート</source>
        <translation>Monitored port</translation>
    </message>
    <message>
        <source>監視方向</source>
        <translation>Direction</translation>
    </message>
</context>
<context>
    <name>CJXQ4700SettingTagVlan</name>
    <message>
        <source>タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?</source>
        <translation>End the tag VLAN setting and open the "VLAN registration" dialog?</translation>
    </message>
</context>
<context>
    <name>ConfigApplySelFileDialog</name>
    <message>
        <source>CONFIGのインポート</source>
        <translation>CONFIG Import</translation>
    </message>
    <message>
        <source>選択したエージェントに対し、CONFIGを一括でインポートします。
※CONFIGインポートの完了後、各エージェントは再起動します。</source>
        <translation>Imports CONFIG files into the selected agents in one run.
* Each agent restarts once its CONFIG import is done.</translation>
    </message>
    <message>
        <source>インポートするCONFIGファイルの指定</source>
        <translation>CONFIG files to import</translation>
    </message>
    <message>
        <source>エージェントごとにインポートするCONFIGファイルを指定する</source>
        <translation>Choose a CONFIG file for each agent</translation>
    </message>
    <message>
        <source>1つのCONFIGファイルを指定したすべてのエージェントに送付する</source>
        <translation>Send one CONFIG file to every selected agent</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>指定したディレクトリ内を検索し、エージェントのMACアドレスに対応したCONFIGをインポートする</source>
        <translation>Search a folder and import the CONFIG that matches each agent's MAC address</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>機器名または機器ラベル</source>
        <translation>Device name or label</translation>
    </message>
    <message>
        <source>インポートするCONFIGファイル</source>
        <translation>CONFIG file to import</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>ConfigSaveSelDirDialog</name>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>CONFIG Export</translation>
    </message>
    <message>
        <source>選択したエージェントのCONFIGを一括でエクスポート先フォルダ内にエクスポートします。
エクスポートされるファイル名はエージェントのMACアドレスから自動的に決定されます。
</source>
        <translation>Exports the CONFIG of the selected agents into the export folder in one run.
Each file is named after the agent's MAC address.
</translation>
    </message>
    <message>
        <source>例えば、MACアドレスが</source>
        <translation>For example, the CONFIG of the agent with the MAC address </translation>
    </message>
    <message>
        <source>のエージェントのCONFIGは、</source>
        <translation> is exported as </translation>
    </message>
    <message>
        <source>という名前でエクスポートされます。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート先フォルダ</source>
        <translation>CONFIG export folder</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CQVZAccessBrowseSetting</name>
    <message>
        <source>アクセス先URLの設定 - [%1]</source>
        <translation>Set access URL - [%1]</translation>
    </message>
    <message>
        <source>デフォルトのURL (http://&lt;IP_ADDR&gt;/)</source>
        <translation>Default URL (http://&lt;IP_ADDR&gt;/)</translation>
    </message>
    <message>
        <source>任意のURL</source>
        <translation>Custom URL</translation>
    </message>
    <message>
        <source>※ Meshlookで取得したIPアドレスを使用するには、文字列&lt;IP_ADDR&gt;を指定してください。</source>
        <translation>* To use the IP address that Meshlook has read, enter the text &lt;IP_ADDR&gt;.</translation>
    </message>
</context>
<context>
    <name>CQVZVlanIdSetting</name>
    <message>
        <source>設定できる番号は2～255です。</source>
        <translation>The registration number must be 2 to 255.</translation>
    </message>
    <message>
        <source>すでに登録されている番号です。</source>
        <translation>This number is already registered.</translation>
    </message>
    <message>
        <source>設定できるVLAN IDは2～4094です。</source>
        <translation>The VLAN ID must be 2 to 4094.</translation>
    </message>
    <message>
        <source>すでに登録されているIDです。</source>
        <translation>This ID is already registered.</translation>
    </message>
    <message>
        <source>使用できない文字が含まれています。</source>
        <translation>The name has characters that cannot be used.</translation>
    </message>
    <message>
        <source>登録番号</source>
        <translation>Reg. number</translation>
    </message>
    <message>
        <source>VLAN名</source>
        <translation>VLAN name</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
</context>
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
        <translation>New revision</translation>
    </message>
    <message>
        <source>機器名または機器ラベル</source>
        <translation>Device name or label</translation>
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
        <source>ファイルサイズが大きすぎます(%1)</source>
        <translation>File too large (%1)</translation>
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
    <name>CWholeMap</name>
    <message>
        <source>メモリ不足のため、印刷 または 印刷プレビュー に失敗しました。
メモリ使用量を抑えるために、[設定] &gt; [基本設定] から
一覧マップのプレビューサイズ を A6 に変更してください。</source>
        <translation>Printing or the print preview failed for lack of memory.
To use less memory, change the network map preview size
to A6 under [Settings] &gt; [Basic settings].</translation>
    </message>
    <message>
        <source>ファイル「%1」に書き込めないため、印刷できませんでした。
保存先のフォルダーと書き込みの権限を確認してください。</source>
        <translation>Printing failed: the file &quot;%1&quot; could not be written.
Check the folder and the permission to write there.</translation>
    </message>
    <message>
        <source>プリンター「%1」で印刷を開始できませんでした。
プリンターの状態を確認してください。</source>
        <translation>Printing could not start on the printer &quot;%1&quot;.
Check the printer.</translation>
    </message>
    <message>
        <source>ファイル「%1」への書き込みが途中で失敗したため、印刷できませんでした。
保存先の空き容量を確認して、もう一度印刷してください。</source>
        <translation>Printing failed: writing the file &quot;%1&quot; stopped part-way.
Check the free space where it is saved, then print again.</translation>
    </message>
    <message>
        <source>プリンター「%1」での印刷に失敗しました。
プリンターの状態を確認してください。</source>
        <translation>Printing failed on the printer &quot;%1&quot;.
Check the printer.</translation>
    </message>
</context>
<context>
    <name>CWholeMapUi</name>
    <message>
        <source>一覧マップ</source>
        <translation>Network map</translation>
    </message>
    <message>
        <source>表示日時 : </source>
        <translation>Shown at : </translation>
    </message>
    <message>
        <source>   ポート番号</source>
        <translation>   Port number</translation>
    </message>
    <message>
        <source> ポート番号</source>
        <translation> Port number</translation>
    </message>
    <message>
        <source>表示の更新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>印刷画面</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>CWindowSettings</name>
    <message>
        <source>ウィンドウの設定ファイルは、今回の起動中は書き込みません。</source>
        <translation>the window&apos;s settings file is not written this run.</translation>
    </message>
</context>
<context>
    <name>ConfiglSaveDialog</name>
    <message>
        <source>CONFIGのエクスポート-[%1]</source>
        <translation>CONFIG Export-[%1]</translation>
    </message>
    <message>
        <source>エージェントのCONFIGをファイルにエクスポートします。</source>
        <translation>Exports the agent&apos;s CONFIG to a file.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>CONFIG Export</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>種別</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CONFIGをエクスポート中です。</source>
        <translation>Exporting the CONFIG.</translation>
    </message>
    <message>
        <source>タイムアウトが発生したため、CONFIGのエクスポートに失敗しました。</source>
        <translation>The CONFIG export failed because of a time-out.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートが完了しました。</source>
        <translation>The CONFIG export has finished.</translation>
    </message>
    <message>
        <source>CONFIGのエクスポートに失敗しました。</source>
        <translation>The CONFIG export failed.</translation>
    </message>
    <message>
        <source>DANTEモードを使用中またはアクセス権限が無いため、CONFIGのエクスポートに失敗しました。</source>
        <translation>The CONFIG export failed because DANTE mode is in use or access is not permitted.</translation>
    </message>
    <message>
        <source>CONFIGファイルが存在しないため、CONFIGのエクスポートに失敗しました。</source>
        <translation>The CONFIG export failed because there is no CONFIG file.</translation>
    </message>
</context>
<context>
    <name>DispSettingSlavesDialog</name>
    <message>
        <source>表示設定</source>
        <translation>Display settings</translation>
    </message>
    <message>
        <source>表示項目の設定</source>
        <translation>Columns shown</translation>
    </message>
    <message>
        <source>VRMPエージェント一覧に表示する項目を選択します。</source>
        <translation>Choose the columns the VRMP agent list shows.</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>機種名</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>機器ラベル</source>
        <translation>Device label</translation>
    </message>
    <message>
        <source>シリアル番号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>MACアドレス</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>IPアドレス</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>ファームウェアリビジョン</source>
        <translation>Firmware revision</translation>
    </message>
    <message>
        <source>前回のCONFIGインポート日時</source>
        <translation>Last CONFIG import</translation>
    </message>
    <message>
        <source>前回インポートしたCONFIGファイル</source>
        <translation>Last imported CONFIG file</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FwSelFileDialog</name>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>選択したエージェントのファームウェアを一括で更新します。
「実行」ボタンを押すと、ファームウェア更新が実行されます。
※ ファームウェア更新時、各エージェントは再起動を伴います。
※ ファームウェアを更新する場合は、Meshlookと更新対象を同一ブロードキャストドメインに配置してください。
</source>
        <translation>Updates the firmware of the selected agents in one run.
Press "Run" to start the firmware update.
* Each agent restarts during its firmware update.
* Meshlook and the agents to update must be in the same broadcast domain.
</translation>
    </message>
    <message>
        <source>ファームウェアファイルの転送後、エージェントへの適用状態を確認する。</source>
        <translation>Check that the agents applied the firmware after the transfer.</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>機種名</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>更新台数</source>
        <translation>Agents to update</translation>
    </message>
    <message>
        <source>ファームウェアファイル</source>
        <translation>Firmware file</translation>
    </message>
    <message>
        <source>選択したファームウェアのリビジョン</source>
        <translation>Revision of the chosen firmware</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>%1のファームウェアを選択</source>
        <translation>Choose the firmware for %1</translation>
    </message>
    <message>
        <source>リビジョンを読み取れないファイルが指定されています。
正しく更新できない可能性がありますが、更新を開始しますか？</source>
        <translation>The revision of a chosen file cannot be read.
The update may not succeed. Start the update anyway?</translation>
    </message>
</context>
<context>
    <name>JXQ4700SettingDisplayUi</name>
    <message>
        <source>機器設定</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>スイッチの設定</source>
        <translation>Switch settings</translation>
    </message>
    <message>
        <source>ポート %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>ポートの設定</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>左欄から設定変更するポートを選択してください。</source>
        <translation>Select the port to change in the list on the left.</translation>
    </message>
</context>
<context>
    <name>JXQ4700SettingUi</name>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>portタブ設定情報説明文</source>
        <translation>Port tab explanation</translation>
    </message>
    <message>
        <source>VLANの登録</source>
        <translation>Register VLANs</translation>
    </message>
</context>
<context>
    <name>JXQ4700SettingUi_SwitchMirroring</name>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>JXQ4700TagVlanSettingUi</name>
    <message>
        <source>portタブ設定情報説明文</source>
        <translation>Port tab explanation</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>VLANの登録</source>
        <translation>Register VLANs</translation>
    </message>
</context>
<context>
    <name>PingSendDialog</name>
    <message>
        <source>宛先ホストに到達できません。</source>
        <translation>Destination host unreachable.</translation>
    </message>
    <message>
        <source>端末探索</source>
        <translation>Terminal search</translation>
    </message>
    <message>
        <source>Pingによる疎通確認</source>
        <translation>Reachability check by ping</translation>
    </message>
    <message>
        <source>IPアドレス</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>IPアドレス範囲</source>
        <translation>IP address range</translation>
    </message>
    <message>
        <source>始点</source>
        <translation>From</translation>
    </message>
    <message>
        <source>終点</source>
        <translation>To</translation>
    </message>
    <message>
        <source>対象IPアドレス数:</source>
        <translation>Target IP addresses:</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>ネットワーク内自動探索</source>
        <translation>Automatic search of the network</translation>
    </message>
    <message>
        <source>現在の所属ネットワーク:</source>
        <translation>Current network:</translation>
    </message>
    <message>
        <source>実行結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>IPアドレスまたはIPアドレス範囲が不正です</source>
        <translation>The IP address or IP address range is invalid</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>応答がありました。</source>
        <translation>Reply received.</translation>
    </message>
    <message>
        <source>IPv4アドレスがインターフェースに設定されていません。</source>
        <translation>The interface has no IPv4 address.</translation>
    </message>
    <message>
        <source>内部エラーが発生しました。</source>
        <translation>An internal error occurred.</translation>
    </message>
</context>
<context>
    <name>QMainWindow</name>
    <message>
        <source>自動</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>手動実行</source>
        <translation>Run now</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのファンが停止しています。</source>
        <translation>Korvane switch: a fan has stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのファン停止が解消されました。</source>
        <translation>Korvane switch: the fan stop has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でループが発生しています。</source>
        <translation>Korvane switch: a loop has occurred on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのループが解消されました。</source>
        <translation>Korvane switch: the loop has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)の給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) has stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass0の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class0 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass1の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class1 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass2の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class2 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass3の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class3 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass4の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class4 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)で給電クラス設定より大きなクラスを認識したため、給電が停止しています。</source>
        <translation>Korvane switch: power supply on port (%1) is stopped because a class above the port&apos;s class setting was detected.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass4(30W)給電により、Class3(15.4W)を給電していたポートの給電が停止しました。</source>
        <translation>Korvane switch: power supply to a port supplying Class3 (15.4W) stopped in favour of Class4 (30W) supply on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)で過電流が生じたため、給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) stopped because of an over-current.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)の給電停止が解消されました。</source>
        <translation>Korvane switch: the power supply stop on port (%1) has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)で供給電力が最大給電能力を超えたため、給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) stopped because the supplied power exceeded the maximum supply capacity.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)で温度異常が発生したため、給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) stopped because of a temperature fault.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でファンが停止したため、給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) stopped because a fan stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)で電源が故障したため、給電が停止しました。</source>
        <translation>Korvane switch: power supply on port (%1) stopped because of a power-supply failure.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの給電が停止しています。</source>
        <translation>Korvane switch: the power supply is stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの給電停止が解消されました。</source>
        <translation>Korvane switch: the power supply stop has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源に異常が発生しています。</source>
        <translation>Korvane switch: the power supply has a fault.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源異常が解消されました。</source>
        <translation>Korvane switch: the power supply fault has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの供給電力が最大給電能力を超えています。</source>
        <translation>Korvane switch: the supplied power exceeds the maximum supply capacity.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの供給電力の最大給電能力超過が解消されました。</source>
        <translation>Korvane switch: the supplied power no longer exceeds the maximum supply capacity.</translation>
    </message>
    <message>
        <source>バックアップ経路で接続されています。(マスター経路:ポート(%1))</source>
        <translation>Connected through the backup route. (Master route: port (%1))</translation>
    </message>
    <message>
        <source>マスター経路で接続されました。</source>
        <translation>Connected through the master route.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)がリンクアップした, 通信速度は(%2)</source>
        <translation>Korvane switch: port (%1) linked up, speed (%2)</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)がリンクダウンした</source>
        <translation>Korvane switch: port (%1) linked down</translation>
    </message>
    <message>
        <source>機器の状態がスナップショットと一致しました。</source>
        <translation>The devices match the snapshot.</translation>
    </message>
    <message>
        <source>接続ポートの異なる機器があります。[%1] %2 をポート%3に接続してください。</source>
        <translation>A device is connected to a different port. Connect [%1] %2 to port %3.</translation>
    </message>
    <message>
        <source>接続機器の異なるポートがあります。ポート%1に [%2] %3を接続してください。</source>
        <translation>A port has a different device connected. Connect [%2] %3 to port %1.</translation>
    </message>
    <message>
        <source>登録されていない機器 [%1] %2 が接続されています。</source>
        <translation>An unregistered device [%1] %2 is connected.</translation>
    </message>
    <message>
        <source>ポート%1に [%2] %3 が接続されていません。</source>
        <translation>[%2] %3 is not connected to port %1.</translation>
    </message>
    <message>
        <source>スナップショットを作成してください。</source>
        <translation>Please create a snapshot.</translation>
    </message>
    <message>
        <source>スナップショットの作成を開始しました。</source>
        <translation>Snapshot creation started.</translation>
    </message>
    <message>
        <source>スナップショットの作成が完了しました。</source>
        <translation>Snapshot creation completed.</translation>
    </message>
    <message>
        <source>スナップショットの作成中です。</source>
        <translation>Creating the snapshot.</translation>
    </message>
    <message>
        <source>スナップショットの作成を中断しました。</source>
        <translation>Snapshot creation was interrupted.</translation>
    </message>
    <message>
        <source>スナップショットの作成に失敗しました。</source>
        <translation>Snapshot creation failed.</translation>
    </message>
    <message>
        <source>スナップショットファイルが不正です。スナップショットファイルの読み込みを中止しました。</source>
        <translation>The snapshot file is invalid. Reading of the snapshot file was stopped.</translation>
    </message>
    <message>
        <source>スナップショットファイルの情報に不正値が含まれていました。正常な情報のみ反映しました。</source>
        <translation>The snapshot file contained invalid values. Only the valid information was applied.</translation>
    </message>
    <message>
        <source>スナップショットファイルに重複したMACアドレスがありました。先に記述されているMACアドレスの情報を反映しました。</source>
        <translation>The snapshot file contained duplicate MAC addresses. The information of the MAC address written first was applied.</translation>
    </message>
    <message>
        <source>ラベル設定ファイルが不正です。ラベル設定ファイルの読み込みを中止しました。</source>
        <translation>The label settings file is invalid. Reading of the label settings file was stopped.</translation>
    </message>
    <message>
        <source>ラベル設定ファイルの情報に不正値が含まれていました。正常な情報のみ反映しました。</source>
        <translation>The label settings file contained invalid values. Only the valid information was applied.</translation>
    </message>
    <message>
        <source>ラベル設定ファイルに重複したMACアドレスがありました。先に記述されているMACアドレスの情報を反映しました。</source>
        <translation>The label settings file contained duplicate MAC addresses. The information of the MAC address written first was applied.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のワードクロックがUnlockになりました。</source>
        <translation>The word clock of &lt;%1&gt; became unlocked.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のワードクロックがLockしました。</source>
        <translation>The word clock of &lt;%1&gt; locked.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のPrimaryポートがリンクダウンしました。DanteはSecondaryポートのみで動作中です。</source>
        <translation>The primary port of &lt;%1&gt; linked down. Dante is running on the secondary port only.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のSecondaryポートがリンクダウンしました。DanteはPrimaryポートのみで動作中です。</source>
        <translation>The secondary port of &lt;%1&gt; linked down. Dante is running on the primary port only.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のPrimaryポートがリンクアップしました。</source>
        <translation>The primary port of &lt;%1&gt; linked up.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のSecondaryポートがリンクアップしました。</source>
        <translation>The secondary port of &lt;%1&gt; linked up.</translation>
    </message>
    <message>
        <source>&lt;%1&gt; のDanteモジュールがSafeモードで起動しています。</source>
        <translation>The Dante module of &lt;%1&gt; is running in safe mode.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)のSFP受光レベルが下限閾値を下回っています。</source>
        <translation>Korvane switch: the SFP receive level of port (%1) is below the lower threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)のSFP受光レベルが上限閾値を超えています。</source>
        <translation>Korvane switch: the SFP receive level of port (%1) is above the upper threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)のSFP受光レベルが正常に戻りました。</source>
        <translation>Korvane switch: the SFP receive level of port (%1) is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)の送信負荷が高くなっています。(QoS送信キュー:%2)</source>
        <translation>Korvane switch: the transmit load of port (%1) is high. (QoS send queue: %2)</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)の送信負荷が上限に達しました。(QoS送信キュー:%2)</source>
        <translation>Korvane switch: the transmit load of port (%1) has reached its limit. (QoS send queue: %2)</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)の送信負荷が正常に戻りました。(QoS送信キュー:%2)</source>
        <translation>Korvane switch: the transmit load of port (%1) is normal again. (QoS send queue: %2)</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの供給電力量がガードバンドの範囲に入りました。</source>
        <translation>Korvane switch: the supplied power has entered the guard band.</translation>
    </message>
    <message>
        <source>供給電力量がガードバンド(%1W)を超えました。</source>
        <translation>The supplied power exceeded the guard band (%1W).</translation>
    </message>
    <message>
        <source>供給電力量がガードバンド(%1W)を下回りました。</source>
        <translation>The supplied power fell below the guard band (%1W).</translation>
    </message>
    <message>
        <source>%1 (%2) の生存が確認できません。</source>
        <translation>%1 (%2) cannot be confirmed alive.</translation>
    </message>
    <message>
        <source>%1 (%2) の生存が確認できました。</source>
        <translation>%1 (%2) has been confirmed alive.</translation>
    </message>
    <message>
        <source>%1 (%2) へのPoE給電を停止しました。</source>
        <translation>Stopped PoE supply to %1 (%2).</translation>
    </message>
    <message>
        <source>%1 (%2) へのPoE給電を開始しました。</source>
        <translation>Started PoE supply to %1 (%2).</translation>
    </message>
    <message>
        <source>供給する可能性がある電力量が%1Wを超えました。状況によってPoE給電できなくなる機器があります。</source>
        <translation>The power that may have to be supplied exceeded %1W. Some devices may not receive PoE power depending on conditions.</translation>
    </message>
    <message>
        <source>供給する可能性がある電力量が%1Wを下回りました。</source>
        <translation>The power that may have to be supplied fell below %1W.</translation>
    </message>
    <message>
        <source>Historyファイルが不正です。Historyファイルを破棄しました。</source>
        <translation>The history file is invalid. The history file was discarded.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass5の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class5 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass6の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class6 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass7の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class7 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチのポート(%1)でClass8の機器に給電を開始しました。</source>
        <translation>Korvane switch: started supplying power to a Class8 device on port (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の電源電圧が上限閾値を超えました。</source>
        <translation>Korvane switch%1: the supply voltage exceeded the upper threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の電源で過電流が発生しました。</source>
        <translation>Korvane switch%1: an over-current occurred in the power supply.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のファン回転速度が上がりました。</source>
        <translation>Korvane switch%1: the fan speed went up.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のファン回転速度が下がりました。</source>
        <translation>Korvane switch%1: the fan speed went down.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のファン(FAN%2)が停止しています。</source>
        <translation>Korvane switch%1: fan (FAN%2) has stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のファン(FAN%2)が復旧しました。</source>
        <translation>Korvane switch%1: fan (FAN%2) has recovered.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のCPU温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the CPU temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のCPU温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the CPU temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のCPUで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the CPU.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のCPUで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the CPU has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the PHY temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the PHY temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHYで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the PHY.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHYで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the PHY has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFPモジュール温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the SFP module temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFPモジュール温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the SFP module temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFPモジュールで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the SFP module.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFPモジュールで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the SFP module has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の本体温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the body temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の本体温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the body temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の本体で温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the body.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPSE温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the PSE temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPSE温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the PSE temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPSEで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the PSE.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPSEで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the PSE has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の給電能力オーバーにより給電を強制停止しました。</source>
        <translation>Korvane switch%1: power supply was forcibly stopped because the supply capacity was exceeded.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の給電強制停止を解除しました。</source>
        <translation>Korvane switch%1: the forced stop of the power supply was released.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の温度異常により給電を強制停止しました。</source>
        <translation>Korvane switch%1: power supply was forcibly stopped because of a temperature fault.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のファン停止により給電を強制停止しました。</source>
        <translation>Korvane switch%1: power supply was forcibly stopped because a fan stopped.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の電源異常により給電を強制停止しました。</source>
        <translation>Korvane switch%1: power supply was forcibly stopped because of a power-supply fault.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のMAC温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the MAC temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のMAC温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the MAC temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のMACで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the MAC.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のMACで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the MAC has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1の温度センサーで異常が発生しました。</source>
        <translation>Korvane switch%1: a fault occurred in the temperature sensor.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の警告が発生しました。</source>
        <translation>Korvane switch: an input current/voltage warning occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧が正常に戻りました。</source>
        <translation>Korvane switch: the input current/voltage of power supply unit (%1) is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の異常が発生しました。</source>
        <translation>Korvane switch: an input current/voltage fault occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で入力側の電流電圧の異常が解消されました。</source>
        <translation>Korvane switch: the input current/voltage fault of power supply unit (%1) has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の警告が発生しました。</source>
        <translation>Korvane switch: an output current/voltage warning occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧が正常に戻りました。</source>
        <translation>Korvane switch: the output current/voltage of power supply unit (%1) is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の異常が発生しました。</source>
        <translation>Korvane switch: an output current/voltage fault occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で出力側の電流電圧の異常が解消されました。</source>
        <translation>Korvane switch: the output current/voltage fault of power supply unit (%1) has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で温度の警告が発生しました。</source>
        <translation>Korvane switch: a temperature warning occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で温度が正常に戻りました。</source>
        <translation>Korvane switch: the temperature of power supply unit (%1) is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で温度の異常が発生しました。</source>
        <translation>Korvane switch: a temperature fault occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)で温度の異常が解消されました。</source>
        <translation>Korvane switch: the temperature fault of power supply unit (%1) has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)でファンの警告が発生しました。</source>
        <translation>Korvane switch: a fan warning occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)でファンが正常に戻りました。</source>
        <translation>Korvane switch: the fan of power supply unit (%1) is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)でファンの異常が発生しました。</source>
        <translation>Korvane switch: a fan fault occurred in power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)でファンの異常が解消されました。</source>
        <translation>Korvane switch: the fan fault of power supply unit (%1) has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの%1に電源ユニットが挿入されました。</source>
        <translation>Korvane switch: a power supply unit was inserted into %1.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの%1から電源ユニットが抜去されました。</source>
        <translation>Korvane switch: a power supply unit was removed from %1.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)に電源ケーブルが挿入されました。</source>
        <translation>Korvane switch: a power cable was inserted into power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチの電源ユニット(%1)から電源ケーブルが抜去されました。</source>
        <translation>Korvane switch: a power cable was removed from power supply unit (%1).</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY1温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the PHY1 temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY1温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the PHY1 temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY1で温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in PHY1.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY1で温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in PHY1 has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY2温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the PHY2 temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY2温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the PHY2 temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY2で温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in PHY2.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY2で温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in PHY2 has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY3温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the PHY3 temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY3温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the PHY3 temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY3で温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in PHY3.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のPHY3で温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in PHY3 has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のDDR温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the DDR temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のDDR温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the DDR temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のDDRで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the DDR.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のDDRで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the DDR has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFP28モジュール温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the SFP28 module temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFP28モジュール温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the SFP28 module temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFP28モジュールで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the SFP28 module.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のSFP28モジュールで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the SFP28 module has been resolved.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のQSFP28モジュール温度が閾値を超えています。</source>
        <translation>Korvane switch%1: the QSFP28 module temperature exceeds the threshold.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のQSFP28モジュール温度が正常に戻りました。</source>
        <translation>Korvane switch%1: the QSFP28 module temperature is normal again.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のQSFP28モジュールで温度異常が発生しました。</source>
        <translation>Korvane switch%1: a temperature fault occurred in the QSFP28 module.</translation>
    </message>
    <message>
        <source>コルヴァンスイッチ%1のQSFP28モジュールで温度異常が解消されました。</source>
        <translation>Korvane switch%1: the temperature fault in the QSFP28 module has been resolved.</translation>
    </message>
    <message>
        <source>(スタックID:%1)</source>
        <translation> (stack ID: %1)</translation>
    </message>
    <message>
        <source>スロット:%1.%2</source>
        <translation>slot %1.%2</translation>
    </message>
    <message>
        <source>スロット:%1</source>
        <translation>slot %1</translation>
    </message>
    <message>
        <source>10Mbps</source>
        <translation>10Mbps</translation>
    </message>
    <message>
        <source>100Mbps</source>
        <translation>100Mbps</translation>
    </message>
    <message>
        <source>1000Mbps</source>
        <translation>1000Mbps</translation>
    </message>
    <message>
        <source>10Gbps</source>
        <translation>10Gbps</translation>
    </message>
    <message>
        <source>2.5Gbps</source>
        <translation>2.5Gbps</translation>
    </message>
    <message>
        <source>5Gbps</source>
        <translation>5Gbps</translation>
    </message>
    <message>
        <source>25Gbps</source>
        <translation>25Gbps</translation>
    </message>
    <message>
        <source>100Gbps</source>
        <translation>100Gbps</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>日時</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>通知内容</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>履歴</source>
        <translation>History</translation>
    </message>
    <message>
        <source>OUIファイルがありません。必要な情報をバックアップし、インストールし直してください。</source>
        <translation>The OUI file is missing. Back up the information you need and reinstall the application.</translation>
    </message>
    <message>
        <source>PCにネットワークインターフェースがありません。</source>
        <translation>This computer has no network interface.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>スナップショットがありません。スナップショットボタンをクリックしてスナップショットを作成してください。</source>
        <translation>There is no snapshot. Click the Snapshot button to create one.</translation>
    </message>
    <message>
        <source>スナップショットファイル(*.nms)</source>
        <translation>Snapshot files (*.nms)</translation>
    </message>
    <message>
        <source>スナップショットファイルが開けませんでした。</source>
        <translation>The snapshot file could not be opened.</translation>
    </message>
    <message>
        <source>スナップショットファイルを保存できませんでした。</source>
        <translation>The snapshot file could not be saved.</translation>
    </message>
    <message>
        <source>スナップショットファイルを削除できませんでした。</source>
        <translation>The snapshot file could not be deleted.</translation>
    </message>
    <message>
        <source>スナップショット機能が動作中です。アプリを終了してもよろしいですか？</source>
        <translation>A snapshot is being taken. Do you want to quit the application?</translation>
    </message>
    <message>
        <source>スナップショット機能が動作中です。中断して実行してもよろしいですか？</source>
        <translation>A snapshot is being taken. Do you want to stop it and go on?</translation>
    </message>
    <message>
        <source>データフォルダを作成できませんでした。</source>
        <translation>The data folder could not be created.</translation>
    </message>
    <message>
        <source>ネットワークインターフェースを変更すると、探索をやり直します。ネットワークインターフェースを変更してもよろしいですか？</source>
        <translation>Changing the network interface starts the search over. Do you want to change the network interface?</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ラベル設定ファイル(*.nml)</source>
        <translation>Label setting files (*.nml)</translation>
    </message>
    <message>
        <source>ラベル設定ファイルのインポート</source>
        <translation>Import Label Settings</translation>
    </message>
    <message>
        <source>ラベル設定ファイルのエクスポート</source>
        <translation>Export Label Settings</translation>
    </message>
    <message>
        <source>ラベル設定ファイルの保存に失敗しました。</source>
        <translation>The label setting file could not be saved.</translation>
    </message>
    <message>
        <source>ラベル設定ファイルを開けませんでした。</source>
        <translation>The label setting file could not be opened.</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>指定されたスナップショットファイルからの起動に失敗しました。</source>
        <translation>The application could not start from the given snapshot file.</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>現在のスナップショットを初期化しますか？</source>
        <translation>Do you want to clear the current snapshot?</translation>
    </message>
    <message>
        <source>表示件数:%1件</source>
        <translation>Shown: %1</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>IPアドレスが不正なためWeb設定画面を開けません。</source>
        <translation>The web settings page cannot be opened because the IP address is invalid.</translation>
    </message>
    <message>
        <source>Dante Controllerが見つかりません。Dante Controllerをインストールしてください。</source>
        <translation>Dante Controller was not found. Please install Dante Controller.</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>CONFIGのインポート</source>
        <translation>CONFIG Import</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>CONFIG Export</translation>
    </message>
    <message>
        <source>操作対象となるエージェントが選択されていません。</source>
        <translation>No agent is selected for the operation.</translation>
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
<context>
    <name>QPaintLabel</name>
    <message>
        <source>QPaintLabel</source>
        <translation>QPaintLabel</translation>
    </message>
</context>
<context>
    <name>QVZmonitor</name>
    <message>
        <source>接続機器</source>
        <translation>Connected devices</translation>
    </message>
    <message>
        <source>ラベル：%1</source>
        <translation>Label: %1</translation>
    </message>
    <message>
        <source>機種名：%1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>コメント：%1</source>
        <translation>Comment: %1</translation>
    </message>
    <message>
        <source>メーカー：%1</source>
        <translation>Maker: %1</translation>
    </message>
    <message>
        <source>MACアドレス：%1</source>
        <translation>MAC address: %1</translation>
    </message>
    <message>
        <source>IPアドレス：%1</source>
        <translation>IP address: %1</translation>
    </message>
    <message>
        <source>シリアル番号：%1</source>
        <translation>Serial number: %1</translation>
    </message>
    <message>
        <source>ファームウェア：%1</source>
        <translation>Firmware: %1</translation>
    </message>
    <message>
        <source>スナップショット機能：%1</source>
        <translation>Snapshot: %1</translation>
    </message>
    <message>
        <source>On</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>ファンの状態：</source>
        <translation>Fan status: </translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>異常</source>
        <translation>Abnormal</translation>
    </message>
    <message>
        <source>ファン%1回転数：%2rpm</source>
        <translation>Fan %1 speed: %2 rpm</translation>
    </message>
    <message>
        <source>内部温度：%1℃</source>
        <translation>Internal temperature: %1 °C</translation>
    </message>
    <message>
        <source>接続機器への最大供給電力量の合計：%1</source>
        <translation>Total maximum power to connected devices: %1</translation>
    </message>
    <message>
        <source>接続機器への最大供給電力量の合計：%1W</source>
        <translation>Total maximum power to connected devices: %1 W</translation>
    </message>
    <message>
        <source>取得中</source>
        <translation>Retrieving</translation>
    </message>
    <message>
        <source>供給電力量：%1W / %2W</source>
        <translation>Power supplied: %1 W / %2 W</translation>
    </message>
    <message>
        <source>    ポート%1：%2W (クラス%3)</source>
        <translation>    Port %1: %2 W (class %3)</translation>
    </message>
    <message>
        <source>リンクアグリゲーション：%1</source>
        <translation>Link aggregation: %1</translation>
    </message>
    <message>
        <source>タイプA (ポート21-22)</source>
        <translation>Type A (ports 21-22)</translation>
    </message>
    <message>
        <source>タイプB (ポート21-22・ポート23-24)</source>
        <translation>Type B (ports 21-22, ports 23-24)</translation>
    </message>
    <message>
        <source>タイプC (ポート21-24)</source>
        <translation>Type C (ports 21-24)</translation>
    </message>
    <message>
        <source>無効 </source>
        <translation>Disabled </translation>
    </message>
    <message>
        <source>電源ユニット</source>
        <translation>Power supply unit</translation>
    </message>
    <message>
        <source>  Power slot %1 : %2(FAN : %3rpm)</source>
        <translation>  Power slot %1 : %2(FAN : %3rpm)</translation>
    </message>
    <message>
        <source>帯域使用量(％)</source>
        <translation>Bandwidth usage (%)</translation>
    </message>
    <message>
        <source>PoE給電状態(クラス)</source>
        <translation>PoE supply (class)</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>アクセス先URLが正しくないため、Webブラウザで開けません。</source>
        <translation>The access URL is not valid, so it cannot be opened in a web browser.</translation>
    </message>
    <message>
        <source>Webブラウザを起動できませんでした。</source>
        <translation>No web browser could be started.</translation>
    </message>
    <message>
        <source>Webブラウザでアクセス</source>
        <translation>Open in web browser</translation>
    </message>
    <message>
        <source>アクセス先URLの設定</source>
        <translation>Set access URL</translation>
    </message>
    <message>
        <source>ポート</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>VLAN ID</source>
        <translation>VLAN ID</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>機器ラベル</source>
        <translation>Device label</translation>
    </message>
    <message>
        <source>機種名</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>メーカー</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>消費電力(Ｗ)</source>
        <translation>Power (W)</translation>
    </message>
    <message>
        <source>IPアドレス</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>MACアドレス</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>生存確認</source>
        <translation>Keep-alive</translation>
    </message>
    <message>
        <source>PoE給電一時停止</source>
        <translation>PoE pause</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>取得失敗</source>
        <translation>Read failed</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>経路</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>機器名</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>シリアル番号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>ファームウェアリビジョン</source>
        <translation>Firmware revision</translation>
    </message>
    <message>
        <source>前回のCONFIGインポート日時</source>
        <translation>Last CONFIG import</translation>
    </message>
    <message>
        <source>前回インポートしたCONFIGファイル</source>
        <translation>Last imported CONFIG file</translation>
    </message>
    <message>
        <source>機器名または機器ラベル</source>
        <translation>Device name or label</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>インポートしたCONFIGファイル</source>
        <translation>Imported CONFIG file</translation>
    </message>
    <message>
        <source>表示件数:%1件</source>
        <translation>Shown: %1</translation>
    </message>
    <message>
        <source> %1台を選択中</source>
        <translation> %1 selected</translation>
    </message>
    <message>
        <source>検索結果を表示中</source>
        <translation>Showing search results</translation>
    </message>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>表示されているVRMPエージェントの一覧をCSVファイルにエクスポートします。</source>
        <translation>The VRMP agents shown are exported to a CSV file.</translation>
    </message>
    <message>
        <source>VRMPエージェント一覧のCSVファイルへのエクスポートが完了しました。</source>
        <translation>The VRMP agent list has been exported to the CSV file.</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Unable to open file</translation>
    </message>
    <message>
        <source>CSV (*.csv);;All Files (*)</source>
        <translation>CSV (*.csv);;All Files (*)</translation>
    </message>
</context>
<context>
    <name>QVZmonitorClass</name>
    <message>
        <source>Korvane Meshlook</source>
        <translation>Korvane Meshlook</translation>
    </message>
    <message>
        <source>Test1</source>
        <translation>Test1</translation>
    </message>
    <message>
        <source>Test2</source>
        <translation>Test2</translation>
    </message>
    <message>
        <source>Test3</source>
        <translation>Test3</translation>
    </message>
    <message>
        <source>IPアドレス(PC) : </source>
        <translation>IP address (PC) : </translation>
    </message>
    <message>
        <source>255.255.255.255</source>
        <translation>255.255.255.255</translation>
    </message>
    <message>
        <source>マップ</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>リスト</source>
        <translation>List</translation>
    </message>
    <message>
        <source>通知内容</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>ファイルに保存</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>すべて削除</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>機器詳細</source>
        <translation>Device details</translation>
    </message>
    <message>
        <source>32</source>
        <translation>32</translation>
    </message>
    <message>
        <source>16</source>
        <translation>16</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>0kHz  0bit  0us</source>
        <translation>0kHz  0bit  0us</translation>
    </message>
    <message>
        <source>0Kbps</source>
        <translation>0Kbps</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Pull-up/down</source>
        <translation>Pull-up/down</translation>
    </message>
    <message>
        <source>ポート状態</source>
        <translation>Port status</translation>
    </message>
    <message>
        <source>スタックID</source>
        <translation>Stack ID</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>機器設定</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>Web GUI</source>
        <translation>Web GUI</translation>
    </message>
    <message>
        <source>Dante Controller</source>
        <translation>Dante Controller</translation>
    </message>
    <message>
        <source>ソート順：</source>
        <translation>Sort order:</translation>
    </message>
    <message>
        <source>接続機器</source>
        <translation>Connected devices</translation>
    </message>
    <message>
        <source>取得日時：</source>
        <translation>Retrieved:</translation>
    </message>
    <message>
        <source>VRMPエージェント一覧</source>
        <translation>VRMP agents</translation>
    </message>
    <message>
        <source>表示の更新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>表示設定</source>
        <translation>View settings</translation>
    </message>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>表示件数</source>
        <translation>Items shown</translation>
    </message>
    <message>
        <source>検索結果を表示中</source>
        <translation>Showing search results</translation>
    </message>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>この画面にはファームウェア更新対応エージェントのみ表示されます。</source>
        <translation>Only agents that support firmware update are shown here.</translation>
    </message>
    <message>
        <source>すべて選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>選択を解除</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>CONFIGインポート/エクスポート</source>
        <translation>CONFIG import/export</translation>
    </message>
    <message>
        <source>CONFIGのインポート</source>
        <translation>Import CONFIG</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>Export CONFIG</translation>
    </message>
    <message>
        <source>この画面にはCONFIGインポート/エクスポート対応エージェントのみ表示されます。</source>
        <translation>Only agents that support CONFIG import/export are shown here.</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;S)</source>
        <translation>&amp;Save As</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>PCのIPアドレス設定を開く(&amp;I)</source>
        <translation>Open the PC&apos;s &amp;IP address settings</translation>
    </message>
    <message>
        <source>ラベル設定のインポート</source>
        <translation>Import label settings</translation>
    </message>
    <message>
        <source>ラベル設定のエクスポート</source>
        <translation>Export label settings</translation>
    </message>
    <message>
        <source>基本設定</source>
        <translation>Basic settings</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ユーザーガイド</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>VLANの登録</source>
        <translation>VLAN registration</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>ファームウェア更新の実行結果
</source>
        <translation>Firmware update results
</translation>
    </message>
    <message>
        <source>CONFIGインポートの実行結果
</source>
        <translation>CONFIG import results
</translation>
    </message>
    <message>
        <source>CONFIGエクスポートの実行結果
</source>
        <translation>CONFIG export results
</translation>
    </message>
    <message>
        <source>[サマリー]
</source>
        <translation>[Summary]
</translation>
    </message>
    <message>
        <source>実行台数</source>
        <translation>Agents run</translation>
    </message>
    <message>
        <source>開始日時</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>完了日時</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>台数</source>
        <translation>Agents</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>転送のみ完了</source>
        <translation>Transfer only done</translation>
    </message>
    <message>
        <source>失敗</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>未実施</source>
        <translation>Not run</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>[実行結果の詳細]
</source>
        <translation>[Result details]
</translation>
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
        <source>機種名</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>機器名または機器ラベル</source>
        <translation>Device name or label</translation>
    </message>
    <message>
        <source>更新に使用したファイル</source>
        <translation>File used for the update</translation>
    </message>
    <message>
        <source>ファイルのリビジョン</source>
        <translation>File revision</translation>
    </message>
    <message>
        <source>更新前のファームウェアリビジョン</source>
        <translation>Firmware revision before</translation>
    </message>
    <message>
        <source>更新後のファームウェアリビジョン</source>
        <translation>Firmware revision after</translation>
    </message>
    <message>
        <source>インポートしたCONFIGファイル</source>
        <translation>Imported CONFIG file</translation>
    </message>
    <message>
        <source>エクスポートされたCONFIGのファイル名</source>
        <translation>Exported CONFIG file name</translation>
    </message>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
</context>
<context>
    <name>QvzSaveResult</name>
    <message>
        <source>「%1」を保存できませんでした。%2 バイトになり、読み込める上限（%3 バイト）を超えます。</source>
        <translation>%1 was not saved: it would take %2 bytes, more than it can be read back with (%3 bytes).</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。%2 行になり、読み込める上限（%3 行）を超えます。</source>
        <translation>%1 was not saved: it would hold %2 rows, more than it can be read back with (%3 rows).</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。ディスクに空きがありません。</source>
        <translation>%1 was not saved: the disk is full.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。書き込めるファイルサイズの上限を超えます。</source>
        <translation>%1 was not saved: it would be larger than the file size limit allows.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。読み取り専用の場所です。</source>
        <translation>%1 was not saved: the place is read-only.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。書き込む権限がありません。</source>
        <translation>%1 was not saved: there is no permission to write it.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。フォルダーであり、ファイルではありません。</source>
        <translation>%1 was not saved: it is a folder, not a file.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。FIFOであり、ファイルではありません。</source>
        <translation>%1 was not saved: it is a FIFO, not a file.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。ソケットであり、ファイルではありません。</source>
        <translation>%1 was not saved: it is a socket, not a file.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。デバイスであり、ファイルではありません。</source>
        <translation>%1 was not saved: it is a device, not a file.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。フォルダーがありません。</source>
        <translation>%1 was not saved: its folder does not exist.</translation>
    </message>
    <message>
        <source>「%1」を保存できませんでした。%2</source>
        <translation>%1 was not saved: %2</translation>
    </message>
</context>
<context>
    <name>SlavesConfigApplyDialog</name>
    <message>
        <source>CONFIGのインポート</source>
        <translation>CONFIG Import</translation>
    </message>
    <message>
        <source>N台中M台目をインポート中です…（残りN-M台）</source>
        <translation>Importing M of N… (N-M left)</translation>
    </message>
    <message>
        <source>実行結果に「失敗」と表示されているエージェントは、CONFIGのインポートに失敗しています。
インポートに使用したファイルやエージェントとの接続性等を確認してください。</source>
        <translation>The agents whose result reads "Failed" did not import the CONFIG.
Check the file used for the import and the connection to the agents.</translation>
    </message>
    <message>
        <source>実行結果をファイルに出力</source>
        <translation>Save the results to a file</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
</context>
<context>
    <name>SlaveSettingDialog</name>
    <message>
        <source>IPアドレス設定の取得に失敗しました。</source>
        <translation>Could not read the IP address setting.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>機器設定</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>スナップショットに含める</source>
        <translation>Include in the snapshot</translation>
    </message>
    <message>
        <source>ラベル設定</source>
        <translation>Label settings</translation>
    </message>
    <message>
        <source>機器ラベル:</source>
        <translation>Device label:</translation>
    </message>
    <message>
        <source>コメント:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>機器名の設定</source>
        <translation>Device name setting</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IPアドレス設定</source>
        <translation>IP address setting</translation>
    </message>
    <message>
        <source>PCからのファームウェア更新</source>
        <translation>Firmware update from the PC</translation>
    </message>
    <message>
        <source>CONFIGのインポート/エクスポート</source>
        <translation>CONFIG import/export</translation>
    </message>
    <message>
        <source>インポート</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>エクスポート</source>
        <translation>Export</translation>
    </message>
</context>
<context>
    <name>SlavesFwupDialog</name>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>実行結果に「失敗」と表示されているエージェントは、ファームウェアの転送に失敗しています。 
更新に使用したファームウェアファイルやエージェントとの接続性等を確認してください。</source>
        <translation>The agents whose result reads "Failed" did not receive the firmware. 
Check the firmware file used for the update and the connection to the agents.</translation>
    </message>
    <message>
        <source>実行結果に「転送のみ完了」と表示されているエージェントは、転送されたファームウェアが正しく適用されていることを確認できませんでした。 
これらの機器については、ファームウェアの適用状況を別途確認してください。 </source>
        <translation>For the agents whose result reads "Transfer only done", the transferred firmware could not be confirmed as applied. 
Check the firmware of these devices separately. </translation>
    </message>
    <message>
        <source>実行結果をファイルに出力</source>
        <translation>Save the results to a file</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
</context>
<context>
    <name>SlavesOperateDialog</name>
    <message>
        <source>CSVエクスポート</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CONFIGのエクスポート</source>
        <translation>CONFIG Export</translation>
    </message>
    <message>
        <source>N台中M台目をエクスポート中です…（残りN-M台）</source>
        <translation>Exporting M of N… (N-M left)</translation>
    </message>
    <message>
        <source>実行結果に「失敗」と表示されているエージェントは、CONFIGのエクスポートに失敗しています。 
機器の設定状態やエージェントとの接続性等を確認してください。</source>
        <translation>The agents whose result reads "Failed" did not export the CONFIG. 
Check the settings of the devices and the connection to the agents.</translation>
    </message>
    <message>
        <source>実行結果をファイルに出力</source>
        <translation>Save the results to a file</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Abort</translation>
    </message>
</context>
<context>
    <name>SnapshotSaveDialog</name>
    <message>
        <source>スナップショット保存</source>
        <translation>Save snapshot</translation>
    </message>
    <message>
        <source>各機器の接続状態をスナップショットとして保存します。
(スナップショット設定がONになっている機器のみが監視対象となります)</source>
        <translation>Saves the connection state of each device as a snapshot.
(Only devices whose snapshot setting is ON are monitored)</translation>
    </message>
</context>
<context>
    <name>SysNameSettingDialog</name>
    <message>
        <source>機器設定</source>
        <translation>Device settings</translation>
    </message>
    <message>
        <source>機器名の設定</source>
        <translation>Device name setting</translation>
    </message>
    <message>
        <source>デフォルトの機器名(機種名_シリアル番号)</source>
        <translation>Default device name (model_serial number)</translation>
    </message>
    <message>
        <source>任意の文字列</source>
        <translation>Custom text</translation>
    </message>
    <message>
        <source>機器名を設定しました。</source>
        <translation>The device name has been set.</translation>
    </message>
    <message>
        <source>機器名の設定に失敗しました。</source>
        <translation>Setting the device name failed.</translation>
    </message>
    <message>
        <source>機器名の変更は取り消しましたが、スイッチに届いている可能性があります。</source>
        <translation>The name change was cancelled, but it may already have reached the switch.</translation>
    </message>
</context>
<context>
    <name>TableWidgetItemChangeDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AccessBrowseSettingDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>VlanIdSettingDialog</name>
    <message>
        <source>VLANの登録</source>
        <translation>VLAN registration</translation>
    </message>
    <message>
        <source>Meshlookで使用するVLAN情報を登録します。</source>
        <translation>Registers the VLANs that Meshlook uses.</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WholeMapVlanIdUpdateMessageDialog</name>
    <message>
        <source>VLAN情報の取得中</source>
        <translation>Reading VLAN information</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>機器情報を収集しています。
この処理には数分かかることがあります。</source>
        <translation>Collecting device information.
This may take a few minutes.</translation>
    </message>
</context>
<context>
    <name>configapplydialog</name>
    <message>
        <source>CONFIGのインポート</source>
        <translation>CONFIG Import</translation>
    </message>
    <message>
        <source>指定したCONFIGファイルをエージェントにインポートします。
※ CONFIGのインポート完了後、エージェントは再起動されます。</source>
        <translation>Imports the chosen CONFIG file into the agent.
* The agent restarts once the CONFIG import has finished.</translation>
    </message>
    <message>
        <source>インポートするCONFIGファイル</source>
        <translation>CONFIG file to import</translation>
    </message>
    <message>
        <source>ファイル選択</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>種別</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>CONFIGをインポート中です。</source>
        <translation>Importing the CONFIG.</translation>
    </message>
    <message>
        <source>CONFIGのインポートに失敗しました。</source>
        <translation>The CONFIG import failed.</translation>
    </message>
    <message>
        <source>タイムアウトが発生したため、CONFIGのインポートに失敗しました。</source>
        <translation>The CONFIG import failed because of a time-out.</translation>
    </message>
    <message>
        <source>CONFIGのインポートが完了しました。</source>
        <translation>The CONFIG import has finished.</translation>
    </message>
    <message>
        <source>yyyy/MM/dd hh:mm:ss</source>
        <translation>yyyy/MM/dd hh:mm:ss</translation>
    </message>
    <message>
        <source>DANTEモードを使用中またはアクセス権限が無いため、CONFIGのインポートに失敗しました。</source>
        <translation>The CONFIG import failed because DANTE mode is in use or access is not permitted.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>CONFIGのインポートは中断しましたが、エージェントに途中まで届いている可能性があります。</source>
        <translation>The CONFIG import was cancelled, but part of it may already have reached the agent.</translation>
    </message>
</context>
<context>
    <name>firmupdatedialog</name>
    <message>
        <source>ファームウェア更新</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>PCからのファームウェア更新</source>
        <translation>Firmware update from the PC</translation>
    </message>
    <message>
        <source>ファイル選択</source>
        <translation>Choose file</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>※ファームウェア更新後、スイッチを再起動します</source>
        <translation>* The switch restarts after the firmware update</translation>
    </message>
    <message>
        <source>ファームウェア更新要求中</source>
        <translation>Requesting the firmware update</translation>
    </message>
    <message>
        <source>ファームウェア更新中断</source>
        <translation>Stop the firmware update</translation>
    </message>
    <message>
        <source>ファームウェア更新中断処理中</source>
        <translation>Stopping the firmware update</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>ファームウェア更新に失敗しました。</source>
        <translation>The firmware update failed.</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>ファームウェア更新を中断しました。スイッチにはファームウェアが途中まで書き込まれている可能性があります。</source>
        <translation>The firmware update was cancelled. The switch may hold a partly written firmware.</translation>
    </message>
</context>
<context>
    <name>ipaddrsetdialog</name>
    <message>
        <source>IPアドレス設定</source>
        <translation>IP address setting</translation>
    </message>
    <message>
        <source>IPアドレスを自動的に取得する</source>
        <translation>Obtain an IP address automatically</translation>
    </message>
    <message>
        <source>次のIPアドレスを使う</source>
        <translation>Use the following IP address</translation>
    </message>
    <message>
        <source>※PC自体のサブネットと同じサブネットにする必要があります</source>
        <translation>* It must be in the same subnet as the PC&apos;s own</translation>
    </message>
    <message>
        <source>IPアドレス：</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>サブネットマスク：</source>
        <translation>Subnet mask:</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>IPアドレスの設定に失敗しました。</source>
        <translation>Setting the IP address failed.</translation>
    </message>
    <message>
        <source>IPアドレスの設定は取り消しましたが、機器に届いている可能性があります。</source>
        <translation>The IP address setting was cancelled, but it may already have reached the device.</translation>
    </message>
    <message>
        <source>IPアドレスを設定しました。</source>
        <translation>The IP address has been set.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>使い方: %1 [SNAPSHOT-FILE]
ネットワークのスイッチとアクセスポイントを監視し、管理します。

  SNAPSHOT-FILE  起動時に読み込むスナップショットファイル
  -h, --help     この説明を表示して終了します
</source>
        <translation>Usage: %1 [SNAPSHOT-FILE]
Monitors and manages the switches and access points of a network.

  SNAPSHOT-FILE  the snapshot file to start from
  -h, --help     shows this text and ends
</translation>
    </message>
    <message>
        <source>スナップショットファイルは1つだけ指定できます。</source>
        <translation>Only one snapshot file can be named.</translation>
    </message>
</context>
</TS>
