#include "shell/ui/UfraConfigComum.h"

#include "core/TextHelpers.h"
#include "core/UDataSet.h"
#include "core/ui/EditEx.h"
#include "core/ui/UlstAuxiliar.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

void TCamposEmpresa::Carregar(const TDataSet &empresa) const
{
    for (const TCampo &c : m_campos) {
        c.edit->setText(UfraConfig_Texto(empresa, c.coluna));
    }
}

void TCamposEmpresa::Gravar(TDataSet &empresa) const
{
    for (const TCampo &c : m_campos) {
        UfraConfig_Gravar(empresa, c.coluna, c.edit->text());
    }
}

TEditEx *TCamposEmpresa::Campo(QWidget *parent, QFormLayout *form, const char *nome, const char *coluna,
                               const QString &rotulo)
{
    TEditEx *e = UfraConfig_Edit(parent, nome);
    Add(e, QLatin1String(coluna));
    UfraConfig_Linha(form, rotulo, e);
    return e;
}

QPushButton *TCidadeEmpresa::Criar(QWidget *parent, QFormLayout *form, const char *nomeUF, const char *nomeCidade,
                                   const char *nomeBotao)
{
    m_uf = UfraConfig_Edit(parent, nomeUF);
    m_uf->SetReadOnlyEx(true);
    m_cidade = UfraConfig_Edit(parent, nomeCidade);
    m_cidade->SetReadOnlyEx(true);
    auto *botao = new QPushButton(QStringLiteral(". . ."), parent);
    botao->setObjectName(QLatin1String(nomeBotao));
    botao->setFixedWidth(40);
    UfraConfig_Linha(form, QStringLiteral("UF"), m_uf);
    UfraConfig_Linha(form, QStringLiteral("Cidade"), m_cidade, botao);
    return botao;
}

void TCidadeEmpresa::Carregar(const TDataSet &empresa)
{
    m_codigo = UfraConfig_Texto(empresa, m_colCodigo);
    m_uf->setText(UfraConfig_Texto(empresa, m_colUF));
    m_cidade->setText(UfraConfig_Texto(empresa, m_colCidade));
}

void TCidadeEmpresa::Gravar(TDataSet &empresa) const
{
    UfraConfig_Gravar(empresa, m_colCodigo, m_codigo);
    UfraConfig_Gravar(empresa, m_colUF, m_uf->text());
    UfraConfig_Gravar(empresa, m_colCidade, m_cidade->text());
}

QString TCidadeEmpresa::UF() const
{
    return m_uf->text();
}

void TCidadeEmpresa::Pesquisar(QWidget *owner, TConexao &conexao)
{
    QString codigo, uf, cidade;
    if (UfraConfig_PesquisarCidade(owner, conexao, codigo, uf, cidade)) {
        m_codigo = codigo;
        m_uf->setText(uf);
        m_cidade->setText(cidade);
    }
}

void UfraConfig_EditarLinha(TDataSet &empresa)
{
    if (empresa.Active()) {
        if (empresa.State() != TDataSetState::dsBrowse) {
            empresa.Cancel();
        }
        empresa.Refresh();
    } else {
        empresa.Open();
    }
    if (empresa.IsEmpty()) {
        empresa.Append();
    } else {
        empresa.First();
        empresa.Edit();
    }
}

QString UfraConfig_Texto(const TDataSet &empresa, const QString &coluna)
{
    const TField *f = empresa.Active() ? empresa.FindField(coluna) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

void UfraConfig_Gravar(TDataSet &empresa, const QString &coluna, const QString &texto)
{
    TField *f = empresa.FieldByName(coluna);
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        f->Clear();
        return;
    }
    switch (f->DataType()) {
    case TDBFieldType::ftInteger:
    case TDBFieldType::ftLargeint: {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        f->SetValue(ok ? QVariant(n) : QVariant());
        break;
    }
    default:
        f->SetAsString(texto);
    }
}

QComboBox *UfraConfig_Lista(QWidget *parent, const char *nome, const QStringList &itens)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

QString UfraConfig_Codigo(const QComboBox *lista)
{
    return lista->currentIndex() < 0 ? QString() : BracketCode(lista->currentText());
}

void UfraConfig_SelecionarCodigo(QComboBox *lista, const QString &codigo, int padrao)
{
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i) {
        itens << lista->itemText(i);
    }
    lista->setCurrentIndex(codigo.isEmpty() ? padrao : IndexOfBracketCode(itens, codigo, padrao, false));
}

TEditEx *UfraConfig_Edit(QWidget *parent, const char *nome, bool manterCaixa)
{
    auto *e = new TEditEx(parent);
    e->setObjectName(QLatin1String(nome));
    if (manterCaixa) {
        // TEditEx turns typed letters into capitals through this one connection.
        QObject::disconnect(e, &QLineEdit::textEdited, e, nullptr);
    }
    return e;
}

QWidget *UfraConfig_Conteudo(QWidget *aba)
{
    auto *rolagem = new QScrollArea(aba);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget(rolagem);
    rolagem->setWidget(conteudo);
    auto *layout = new QVBoxLayout(aba);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rolagem);
    return conteudo;
}

void UfraConfig_Linha(QFormLayout *form, const QString &rotulo, QWidget *controle, QWidget *botao)
{
    if (!botao) {
        form->addRow(rotulo, controle);
        return;
    }
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(controle, 1);
    linha->addWidget(botao);
    form->addRow(rotulo, linha);
}

bool UfraConfig_PesquisarCidade(QWidget *owner, TConexao &conexao, QString &codCidade, QString &uf, QString &cidade)
{
    TlstAuxiliar dlg(owner, conexao);
    dlg.setWindowTitle(QStringLiteral("Lista auxiliar de Cidades"));
    dlg.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT UF, Cidade, codCidade AS `Cod. Cidade`"),
        QStringLiteral("FROM cidades"),
        QStringLiteral("WHERE (uf LIKE '%%' OR Cidade LIKE '%%' OR codCidade LIKE '%%')"),
        QStringLiteral("ORDER BY UF, Cidade"),
    });
    if (!UfraConfig_Pesquisar(dlg) || dlg.zrqAuxiliar->IsEmpty()) {
        return false;
    }
    codCidade = dlg.zrqAuxiliar->FieldByName(QStringLiteral("Cod. Cidade"))->AsString();
    uf = dlg.zrqAuxiliar->FieldByName(QStringLiteral("uf"))->AsString();
    cidade = dlg.zrqAuxiliar->FieldByName(QStringLiteral("cidade"))->AsString();
    return true;
}

bool UfraConfig_PesquisarCnae(QWidget *owner, TConexao &conexao, const QString &tituloCodigo, QString &codigo)
{
    TlstAuxiliar dlg(owner, conexao);
    dlg.setWindowTitle(QStringLiteral("Lista auxiliar de CNAEs"));
    // The code column's title is one of two fixed texts, never typed by the user.
    dlg.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idCnae AS `%1`, descricao AS `Descrição`").arg(tituloCodigo),
        QStringLiteral("FROM cnaes"),
        QStringLiteral("WHERE (idCnae LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY idCnae"),
    });
    if (!UfraConfig_Pesquisar(dlg) || dlg.zrqAuxiliar->IsEmpty()) {
        return false;
    }
    codigo = dlg.zrqAuxiliar->FieldByName(tituloCodigo)->AsString();
    return true;
}

bool UfraConfig_Pesquisar(TlstAuxiliar &dlg)
{
    if (TDialogosConfiguracao::ExecutarPesquisa) {
        return TDialogosConfiguracao::ExecutarPesquisa(dlg);
    }
    return dlg.exec() == QDialog::Accepted;
}

QString UfraConfig_EscolherPasta(const QString &titulo)
{
    if (TDialogosConfiguracao::EscolherPasta) {
        return TDialogosConfiguracao::EscolherPasta(titulo);
    }
    return QFileDialog::getExistingDirectory(nullptr, titulo);
}

QString UfraConfig_EscolherArquivo(const QString &titulo, const QString &extensao, const QString &filtro)
{
    if (TDialogosConfiguracao::EscolherArquivo) {
        return TDialogosConfiguracao::EscolherArquivo(titulo, extensao, filtro);
    }
    QFileDialog dlg(nullptr, titulo);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // "UniNfeConfig|UniNfeConfig.xml": the caption, then the pattern.
    const QStringList partes = filtro.split(QLatin1Char('|'));
    dlg.setNameFilter(partes.size() == 2 ? partes[0] + QStringLiteral(" (") + partes[1] + QLatin1Char(')') : filtro);
    dlg.setDefaultSuffix(extensao);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return QString();
    }
    return dlg.selectedFiles().constFirst();
}
